/*
 * Converts object trees to and from JSON. Reading creates an object, then its components, then its
 * children, and passes each component field to the reader registered for it in TypeRegistry.
 * References by id wait in ReadContext until ConstructObjects runs the fixups, when all ids are
 * known. Errors travel as exceptions while the ReadContext stack holds the place; ConstructObjects
 * turns both into a message and destroys what was built. Writing needs AssignIds over the whole
 * tree before WriteObject, because WriteContext treats an object without an id as lying outside
 * the tree.
 */
#include "engine/scene/serialization.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/engine.h"

namespace engine {
namespace {

// Keys of an object entry that are not component lists or children.
constexpr const char* kComponentReserved[] = {"type", "id", "enabled"};

// ReadComponent handles these keys itself and skips them in its field loop, so a registered field
// must not use one of these names.
bool IsReservedComponentKey(const std::string& key) {
  return std::any_of(std::begin(kComponentReserved), std::end(kComponentReserved),
                     [&](const char* k) { return key == k; });
}

// The three number kinds share one wording, so 1.5 for an integer field reports "expected a whole
// number in range, got a number".
const char* JsonKind(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "a number";
    default:
      return "something else";
  }
}

// Both bounds are inclusive. Callers index the first minCount items unchecked and test the size
// before using an optional one.
std::vector<float> ReadFloats(const Json& v, std::size_t minCount, std::size_t maxCount,
                              const char* what) {
  if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
    ThrowExpected(what, v);
  }
  std::vector<float> out;
  for (const Json& item : v) {
    out.push_back(ReadNumber(item));
  }
  return out;
}

// The entry's list under key; an absent key is an empty list.
const Json& ListOf(const Json& entry, const char* key, const char* what) {
  // Static, because the function returns a reference that must outlive the call. A key that is
  // present but null is not treated as absent: it throws below.
  static const Json kEmpty = Json::array();
  const auto it = entry.find(key);
  if (it == entry.end()) {
    return kEmpty;
  }
  if (!it->is_array()) {
    ThrowExpected(what, *it);
  }
  return *it;
}

// Does not throw on a malformed entry, because ReadObject asks for the label before it has checked
// that the entry is an object.
std::string ObjectLabel(const Json& entry) {
  return entry.is_object() && entry.contains("name") && entry["name"].is_string()
             ? entry["name"].get<std::string>()
             : std::string("(unnamed)");
}

// A key that is absent leaves that part of the transform as it was created.
void ReadTransform(const Json& entry, Transform& t, ReadContext& ctx) {
  if (entry.contains("position")) {
    Vector3 p;
    FieldCodec<Vector3>::Read(entry["position"], p, ctx);
    t.SetLocalPosition(p);
  }
  if (entry.contains("rotation")) {
    t.SetLocalRotation(ReadNumber(entry["rotation"]));
  }
  if (entry.contains("scale")) {
    Vector3 s = Vector3::One();
    FieldCodec<Vector3>::Read(entry["scale"], s, ctx);
    t.SetLocalScale(s);
  }
}

void ReadComponent(GameObject& object, const Json& entry, ReadContext& ctx) {
  if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
    throw SerializationError("a component entry needs a \"type\" name");
  }
  const std::string typeName = entry["type"].get<std::string>();
  const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
  // Abstract component types and data assets are registered without addComponent, so naming one
  // here is refused like an unknown type.
  if (type == nullptr || !type->addComponent) {
    throw SerializationError("unknown component type '" + typeName + "'");
  }
  // The matching PopWhere is skipped when something below throws. That is needed: the entries left
  // on the stack tell ConstructObjects where the error happened.
  ctx.PushWhere("component '" + typeName + "'");
  Component& component = type->addComponent(object);
  if (entry.contains("id")) {
    ctx.Register(ReadId(entry["id"]), component);
  }
  if (entry.contains("enabled")) {
    bool on = true;
    FieldCodec<bool>::Read(entry["enabled"], on, ctx);
    component.SetEnabled(on);
  }
  const std::vector<const FieldInfo*> fields = TypeRegistry::Instance().AllFields(*type);
  // Field readers cast this void* back to the registered type, so it has to come from fromBase;
  // the plain Component address may differ from that of the full type.
  void* target = type->fromBase(&component);
  // Walks the keys of the file, not the registered fields: an omitted field keeps its constructed
  // value and a misspelt one is an error. The JSON library sorts object keys by name, so property
  // setters run in that order and must not rely on the order of registration.
  for (const auto& item : entry.items()) {
    const std::string& key = item.key();
    const Json& value = item.value();
    if (IsReservedComponentKey(key)) {
      continue;
    }
    const auto it = std::find_if(fields.begin(), fields.end(),
                                 [&](const FieldInfo* f) { return f->name == key; });
    if (it == fields.end()) {
      throw SerializationError("no field '" + key + "'");
    }
    ctx.PushWhere("field '" + key + "'");
    (*it)->read(target, value, ctx);
    ctx.PopWhere();
  }
  ctx.PopWhere();
}

}  // namespace

// ---- errors and numbers ----

void ThrowExpected(const char* what, const Json& got) {
  throw SerializationError(std::string("expected ") + what + ", got " + JsonKind(got));
}

float ReadNumber(const Json& value) {
  if (!value.is_number()) {
    ThrowExpected("a number", value);
  }
  const double number = value.get<double>();
  // Written as a negated "<=" so that NaN, which fails every comparison, is rejected too. A value
  // such as 1e39 is refused here, before the narrowing cast could overflow.
  if (!(std::abs(number) <= static_cast<double>(std::numeric_limits<float>::max()))) {
    ThrowExpected("a number within float range", value);
  }
  return static_cast<float>(number);
}

std::int64_t ReadId(const Json& value) {
  return ReadWholeNumber<std::int64_t>(value, "a whole-number id");
}

std::size_t ReadIndex(const Json& value) {
  return ReadWholeNumber<std::size_t>(value, "a whole-number index");
}

void FieldCodec<Vector2>::Read(const Json& v, Vector2& out, ReadContext&) {
  const auto f = ReadFloats(v, 2, 2, "[x, y]");
  out = {f[0], f[1]};
}

void FieldCodec<Vector3>::Read(const Json& v, Vector3& out, ReadContext&) {
  const auto f = ReadFloats(v, 2, 3, "[x, y] or [x, y, z]");
  // Two numbers are enough: [3, 4] gives (3, 4, 0).
  out = {f[0], f[1], f.size() > 2 ? f[2] : 0.0f};
}

void FieldCodec<Color>::Read(const Json& v, Color& out, ReadContext&) {
  if (v.is_string()) {
    const std::string hex = v.get<std::string>();
    // Checking length and digits first means strtol below cannot meet a bad character. The search
    // starts at 1 to step over the '#'.
    if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#' ||
        hex.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
      ThrowExpected("a colour \"#RRGGBB\" or \"#RRGGBBAA\"", v);
    }
    auto channel = [&](std::size_t at) {
      return static_cast<float>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    // "#FF8000" gives 255/255 = 1, 128/255 = about 0.5 and 0, with alpha 1 because the string has
    // no fourth pair.
    out = {channel(1), channel(3), channel(5), hex.size() == 9 ? channel(7) : 1.0f};
    return;
  }
  const auto f = ReadFloats(v, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
  out = {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
}

void FieldCodec<Rect>::Read(const Json& v, Rect& out, ReadContext&) {
  const auto f = ReadFloats(v, 4, 4, "[x, y, width, height]");
  out = {f[0], f[1], f[2], f[3]};
}

void FieldCodec<LayerMask>::Read(const Json& v, LayerMask& out, ReadContext&) {
  if (v.is_number_integer()) {
    out.value = ReadWholeNumber<std::uint32_t>(v, "a layer mask within 32 bits");
    return;
  }
  if (!v.is_array()) {
    ThrowExpected("a layer mask (number or list of layer names)", v);
  }
  // Names add up from zero, so an empty list is an empty mask. Names on layers 2 and 5 give 4 | 32
  // = 36.
  out.value = 0;
  for (const Json& name : v) {
    if (!name.is_string()) {
      ThrowExpected("a layer name", name);
    }
    const int layer = Engine::Current().tags().NameToLayer(name.get<std::string>());
    if (layer < 0) {
      throw SerializationError("unknown layer '" + name.get<std::string>() + "'");
    }
    out.value |= 1u << layer;
  }
}

// ---- contexts ----

void ReadContext::Register(std::int64_t id, Object& object) {
  // Objects and components share one id space. emplace leaves the first entry in place on a clash,
  // and the clash is reported instead of redirecting references.
  if (!ids_.emplace(id, &object).second) {
    throw SerializationError("id " + std::to_string(id) + " is used twice");
  }
}

Object* ReadContext::Lookup(std::int64_t id) const {
  const auto it = ids_.find(id);
  return it == ids_.end() ? nullptr : it->second;
}

// An index past the end gives null, which leaves the reference empty; a "ref" id that is not found
// throws instead.
Object* ReadContext::External(std::size_t index) const {
  return index < externals_.size() ? externals_[index].Get() : nullptr;
}

void ReadContext::Defer(std::function<void()> fixup) {
  // The place is stored as text now, because the stack will have been unwound by the time the
  // fixup runs. A reference fixup also holds the address of the field it fills, so that field must
  // not move before RunFixups.
  fixups_.push_back(Fixup{std::move(fixup), Where()});
}

void ReadContext::RunFixups() {
  // A fixup must not call Defer, since growing the list would invalidate this loop. If one throws,
  // the rest do not run and where_ still names its field for the error message.
  for (Fixup& f : fixups_) {
    where_ = {f.where};  // so an error names the field the reference came from
    f.run();
  }
  where_.clear();
  fixups_.clear();
}

std::string ReadContext::Where() const {
  std::string out;
  for (const std::string& w : where_) {
    if (!out.empty()) {
      out += ": ";
    }
    out += w;
  }
  return out;
}

std::int64_t WriteContext::Assign(const Object& object) {
  // emplace does nothing for an object that already has an id, so WriteObject gets back the ids
  // handed out by AssignIds. Ids start at 1, which leaves -1 free to mean "none" in IdOf.
  const auto [it, added] = ids_.emplace(&object, next_);
  if (added) {
    ++next_;
  }
  return it->second;
}

std::int64_t WriteContext::IdOf(const Object& object) const {
  const auto it = ids_.find(&object);
  return it == ids_.end() ? -1 : it->second;
}

Json WriteContext::Reference(Object& target) {
  // A transform is written as its object: readers resolve it back with GetComponent.
  Object& object = dynamic_cast<Transform*>(&target) != nullptr
                       ? static_cast<Object&>(static_cast<Transform&>(target).gameObject())
                       : target;
  const std::int64_t id = IdOf(object);
  if (id >= 0) {
    return Json{{"ref", id}};
  }
  if (!allowExternal_) {
    throw SerializationError("a reference leaves the written hierarchy");
  }
  // Targets are not merged: two references to one outside object take two slots. The index is the
  // position in this list, so the list must reach ReadContext::SetExternals in the same order.
  externals_.emplace_back(&object);
  return Json{{"ext", externals_.size() - 1}};
}

Json WriteContext::ExternalAsset(std::shared_ptr<Asset> asset) {
  if (!allowExternal_) {
    throw SerializationError("an asset made at run time cannot be written to a file");
  }
  // Holding the shared pointer keeps the asset alive until the clone has picked it up by index.
  externalAssets_.push_back(std::move(asset));
  return Json{{"asset_ext", externalAssets_.size() - 1}};
}

// ---- registry ----

TypeRegistry& TypeRegistry::Instance() {
  // Built on first use, so registrations that run during static initialisation find it ready
  // whatever order the source files are initialised in.
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::Add(TypeInfo info) {
  // Each entry has its own allocation, so the pointers in both maps stay valid while types_ grows.
  // Adding a name or type again redirects lookups to the new entry, and the old one stays alive.
  auto owned = std::make_unique<TypeInfo>(std::move(info));
  byName_[owned->name] = owned.get();
  byType_[owned->type] = owned.get();
  types_.push_back(std::move(owned));
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  const auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  const auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindFor(const Component& component) const {
  // typeid on a reference gives the dynamic type, and the match is exact: a component whose own
  // class is not registered yields null even if its base class is.
  return Find(std::type_index(typeid(component)));
}

std::vector<const FieldInfo*> TypeRegistry::AllFields(const TypeInfo& type) const {
  std::vector<const FieldInfo*> out;
  if (type.base != std::type_index(typeid(void))) {
    // Recursion puts the fields of the topmost base first. A base that is named but not registered
    // adds nothing and raises no error.
    if (const TypeInfo* base = Find(type.base)) {
      out = AllFields(*base);
    }
  }
  for (const FieldInfo& f : type.fields) {
    out.push_back(&f);
  }
  return out;
}

// ---- object trees ----

bool ObjectSerializer::ConstructObjects(Engine& engine, ReadContext& ctx,
                                        const std::function<std::vector<GameObject*>()>& read,
                                        std::vector<GameObject*>& roots, std::string& error) {
  // If reading throws, no list of roots comes back, so the count taken here is what tells new
  // roots from those that were already there.
  const std::size_t rootsBefore = engine.roots().size();
  engine.BeginConstruction();
  try {
    roots = read();
    ctx.RunFixups();
    return true;
  } catch (const std::exception& e) {
    // Where() still works here because the throwing code left its entries on the stack, or
    // RunFixups set the place of the failing reference.
    error = ctx.Where() + ": " + e.what();
  }
  // Copied first, because destroying objects changes the engine's own list of roots.
  const std::vector<GameObject*> partial(engine.roots().begin() + rootsBefore,
                                         engine.roots().end());
  for (GameObject* o : partial) {
    engine.DestroyImmediate(*o);
  }
  // The construction must be closed on failure as well; the empty list means there is nothing to
  // wake.
  engine.EndConstruction({});
  roots.clear();
  return false;
}

std::vector<GameObject*> ObjectSerializer::ReadObjects(Engine& engine, const Json& objects,
                                                       ReadContext& ctx) {
  if (!objects.is_array()) {
    ThrowExpected("a list of objects", objects);
  }
  std::vector<GameObject*> roots;
  for (const Json& entry : objects) {
    roots.push_back(&ReadObject(engine, entry, nullptr, ctx));
  }
  return roots;
}

GameObject& ObjectSerializer::ReadObject(Engine& engine, const Json& entry, Transform* parent,
                                         ReadContext& ctx) {
  const std::string label = ObjectLabel(entry);
  if (!entry.is_object()) {
    ThrowExpected("an object entry", entry);
  }
  ctx.PushWhere("object '" + label + "'");
  GameObject& object = engine.CreateGameObject(label);
  if (parent != nullptr) {
    // With false the child keeps its local values instead of its world pose; ReadTransform then
    // sets local values relative to this parent.
    object.transform().SetParent(parent, false);
  }
  {
    if (entry.contains("id")) {
      ctx.Register(ReadId(entry["id"]), object);
    }
    if (entry.contains("tag")) {
      std::string tag;
      FieldCodec<std::string>::Read(entry["tag"], tag, ctx);
      if (!engine.tags().HasTag(tag)) {
        throw SerializationError("unknown tag '" + tag + "'");
      }
      object.SetTag(tag);
    }
    if (entry.contains("layer")) {
      const Json& layer = entry["layer"];
      // A value that is neither a string nor an integer becomes -1 and fails the range check along
      // with unknown names. That includes 3.0, which the JSON library stores as a floating-point
      // number.
      const int index =
          layer.is_string()
              ? engine.tags().NameToLayer(layer.get<std::string>())
              : (layer.is_number_integer() ? ReadWholeNumber<int>(layer, "a layer number") : -1);
      if (index < 0 || index >= TagRegistry::kLayerCount) {
        throw SerializationError("unknown layer " + layer.dump());
      }
      object.SetLayer(index);
    }
    if (entry.contains("active")) {
      bool active = true;
      FieldCodec<bool>::Read(entry["active"], active, ctx);
      object.SetActive(active);
    }
    ReadTransform(entry, object.transform(), ctx);
  }
  for (const Json& component : ListOf(entry, "components", "a list of components")) {
    ReadComponent(object, component, ctx);
  }
  const Json& children = ListOf(entry, "children", "a list of children");
  // Popped before the children are read, so an error in a child names that child alone, as in
  // "object 'Button': component 'Image'", and not its ancestors.
  ctx.PopWhere();
  for (const Json& child : children) {
    ReadObject(engine, child, &object.transform(), ctx);
  }
  return object;
}

// Runs over the full tree before any writing, so a reference to an object written later already
// finds its id. Transforms take an id too although they get no entry of their own, so the ids in
// the output can have gaps.
void ObjectSerializer::AssignIds(const GameObject& object, WriteContext& ctx) {
  ctx.Assign(object);
  for (const Component* c : object.GetAllComponents()) {
    ctx.Assign(*c);
  }
  for (const Transform* child : object.transform().children()) {
    AssignIds(child->gameObject(), ctx);
  }
}

Json ObjectSerializer::WriteObject(const GameObject& object, WriteContext& ctx) {
  const Transform& t = object.transform();
  Json out{{"id", ctx.Assign(object)},
           {"name", object.name()},
           {"tag", object.tag()},
           {"layer", object.layer()},
           {"active", object.activeSelf()},
           {"position", FieldCodec<Vector3>::Write(t.localPosition(), ctx)},
           {"rotation", t.localRotation()},
           {"scale", FieldCodec<Vector3>::Write(t.localScale(), ctx)}};
  Json components = Json::array();
  for (const Component* c : object.GetAllComponents()) {
    // The pose is already written on the object entry, and ReadObject applies it to the transform
    // that comes with each new object.
    if (dynamic_cast<const Transform*>(c) != nullptr) {
      continue;
    }
    const TypeInfo* type = TypeRegistry::Instance().FindFor(*c);
    // Throws instead of leaving the component out, so a written tree does not silently lose parts.
    if (type == nullptr) {
      throw SerializationError("object '" + object.name() + "' has a component of an " +
                               "unregistered type (" + typeid(*c).name() + ")");
    }
    Json entry{{"type", type->name}, {"id", ctx.Assign(*c)}, {"enabled", c->enabled()}};
    // fromBase takes a non-const void* that it reads as a Component pointer, hence the const_cast;
    // the field writers receive the result as const again.
    const void* source = type->fromBase(const_cast<Component*>(c));
    for (const FieldInfo* f : TypeRegistry::Instance().AllFields(*type)) {
      entry[f->name] = f->write(source, ctx);
    }
    components.push_back(std::move(entry));
  }
  out["components"] = std::move(components);
  Json children = Json::array();
  for (const Transform* child : t.children()) {
    children.push_back(WriteObject(child->gameObject(), ctx));
  }
  out["children"] = std::move(children);
  return out;
}

}  // namespace engine
