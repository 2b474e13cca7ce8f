/*
 * Converts object trees and data assets between JSON and live objects, using the fields listed in
 * TypeRegistry. Reading goes from ConstructObjects through ReadObject and ReadComponent to
 * ReadFields; references wait in the ReadContext until RunFixups, when every object exists. Errors
 * are thrown from any depth and caught at the top, where the context's place stack tells what was
 * being read. Writing mirrors this with AssignIds first and WriteObject second.
 */
#include "engine/scene/serialization.h"

#include <algorithm>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/scene/asset_database.h"

namespace engine {
namespace {

// Keys of an object entry that are not component lists or children.
constexpr const char* kComponentReserved[] = {"type", "id", "enabled"};

// These keys belong to a component entry and are handled by ReadComponent itself, so ReadFields
// must not look for fields of that name.
bool IsReservedComponentKey(const std::string& key) {
  return std::any_of(std::begin(kComponentReserved), std::end(kComponentReserved),
                     [&](const char* k) { return key == k; });
}

// Data assets reserve only "type"; an "id" or "enabled" key there must be a registered field or
// the read fails.
bool IsTypeKey(const std::string& key) {
  return key == "type";
}

// The entry's list under key; an absent key is an empty list.
const Json& ListOf(const Json& entry, const char* key, const char* what) {
  // Static, because the function returns a reference that must outlive the call.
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

// Accepts any JSON value, since ReadObject calls it before checking that the entry is an object.
// The result becomes the object's name as well as its label in errors.
std::string ObjectLabel(const Json& entry) {
  return entry.is_object() && entry.contains("name") && entry["name"].is_string()
             ? entry["name"].get<std::string>()
             : std::string("(unnamed)");
}

// Absent keys leave the transform as it was created. The values are local, so the parent must
// already be set.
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
  // addComponent is empty for abstract components, which are registered only to lend their fields
  // to derived types.
  if (type == nullptr || !type->addComponent) {
    throw SerializationError("unknown component type '" + typeName + "'");
  }
  // Popped only on success. When something below throws, the entry stays on the stack so that
  // Where() can still name the place in the handler.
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
  // fromBase takes a void* that must have been a Component*, because it casts back to exactly that
  // before reaching the concrete type.
  ReadFields(entry, *type, type->fromBase(&component), ctx, IsReservedComponentKey);
  ctx.PopWhere();
}

}  // namespace

// ---- object trees ----

bool ObjectSerializer::ConstructObjects(Engine& engine, ReadContext& ctx,
                                        const std::function<std::vector<GameObject*>()>& read,
                                        std::vector<GameObject*>& roots, std::string& error) {
  const std::size_t rootsBefore = engine.roots().size();
  engine.BeginConstruction();
  try {
    // Both steps are inside the try, so a reference that cannot be resolved undoes the tree just
    // as a malformed entry does.
    roots = read();
    ctx.RunFixups();
    return true;
  } catch (const std::exception& e) {
    error = ctx.Where() + ": " + e.what();
  }
  // A copy, because destroying objects changes the engine's root list. Taking everything past
  // rootsBefore also catches a tree whose reading stopped halfway and was never returned.
  const std::vector<GameObject*> partial(engine.roots().begin() + rootsBefore,
                                         engine.roots().end());
  for (GameObject* o : partial) {
    engine.DestroyImmediate(*o);
  }
  // The construction must be closed on this path too, with nothing left to wake.
  engine.EndConstruction({});
  // If a fixup threw, roots was already filled and now points at destroyed objects.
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
    // Parented before the transform is read, with false to keep local values, so the entry's
    // position, rotation and scale are relative to the parent.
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
      // A layer is a name or a whole number. Anything else, such as 2.5 or true, becomes -1 and is
      // refused by the range check below.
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
  // Looked up before PopWhere, so that a malformed list is still reported against this object. The
  // children are read after it, so an error in a child names the child and not its ancestors.
  const Json& children = ListOf(entry, "children", "a list of children");
  ctx.PopWhere();
  for (const Json& child : children) {
    ReadObject(engine, child, &object.transform(), ctx);
  }
  return object;
}

// Walks the whole tree before anything is written. Without this pass, a field pointing at an
// object written later would find no id and be taken for a reference leaving the tree.
void ObjectSerializer::AssignIds(const GameObject& object, WriteContext& ctx) {
  ctx.Assign(object);
  for (const Component* c : object.GetAllComponents()) {
    ctx.Assign(*c);
  }
  for (const Transform* child : object.transform().children()) {
    AssignIds(child->gameObject(), ctx);
  }
}

// The keys match those ReadObject and ReadComponent look for, so a key changed here must change
// there too.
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
    // The transform's pose is already stored on the object entry as position, rotation and scale.
    if (dynamic_cast<const Transform*>(c) != nullptr) {
      continue;
    }
    const TypeInfo* type = TypeRegistry::Instance().FindFor(*c);
    // Throws rather than skipping the component, which would silently lose it from the copy.
    if (type == nullptr) {
      throw SerializationError("object '" + object.name() + "' has a component of an " +
                               "unregistered type (" + typeid(*c).name() + ")");
    }
    Json entry{{"type", type->name}, {"id", ctx.Assign(*c)}, {"enabled", c->enabled()}};
    // The cast only satisfies fromBase's signature; the field writers take the object as const.
    const void* source = type->fromBase(const_cast<Component*>(c));
    for (const FieldInfo* f : TypeRegistry::Instance().AllFields(*type)) {
      // Indexing creates a null value under the field's name for the writer to fill.
      f->write(source, entry[f->name], ctx);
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

// ---- registered fields and files ----

void ReadFields(const Json& entry, const TypeInfo& type, void* target, ReadContext& ctx,
                bool (*reserved)(const std::string& key)) {
  // Fields without a key in the entry keep the value they have, so files may leave out defaults.
  const std::vector<const FieldInfo*> fields = TypeRegistry::Instance().AllFields(type);
  // Json keeps its keys sorted, so fields are set in alphabetical order and not in file or
  // registration order: "alpha" is applied before "size". Property setters must not rely on
  // another order.
  for (const auto& item : entry.items()) {
    const std::string& key = item.key();
    const Json& value = item.value();
    if (reserved(key)) {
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
}

Json ReadJsonFile(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return Json(Json::value_t::discarded);
  }
  // With exceptions turned off, a parse error comes back as a discarded value, the same signal as
  // a file that cannot be opened, so callers need one check.
  Json doc = Json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    error = "not valid JSON";
  }
  return doc;
}

void ReadDataAssetFields(const Json& doc, const TypeInfo& type, void* target, ReadContext& ctx) {
  if (!doc.is_object()) {
    ThrowExpected("an object", doc);
  }
  const auto declared = doc.find("type");
  // The declared name must equal the requested type's, so a file of another asset type is refused
  // before any field is touched.
  if (declared == doc.end() || !declared->is_string() ||
      declared->get<std::string>() != type.name) {
    throw SerializationError("expected \"type\": \"" + type.name + "\"");
  }
  ReadFields(doc, type, target, ctx, IsTypeKey);
  ctx.RunFixups();
}

std::shared_ptr<ScriptableObject> LoadDataAsset(const std::filesystem::path& path,
                                                std::type_index type, std::string& error) {
  const TypeInfo* info = TypeRegistry::Instance().Find(type);
  // makeAsset is empty for component types, which cannot be loaded as assets.
  if (info == nullptr || !info->makeAsset) {
    error = "the asset type is not registered";
    return nullptr;
  }
  const Json doc = ReadJsonFile(path, error);
  if (doc.is_discarded()) {
    return nullptr;
  }
  std::shared_ptr<ScriptableObject> asset = info->makeAsset();
  ReadContext ctx;
  try {
    ReadDataAssetFields(doc, *info, info->fromBase(asset.get()), ctx);
    // Runs once fields and references are set. Being inside the try, a SerializationError it
    // throws also fails the load.
    asset->OnLoaded();
  } catch (const SerializationError& e) {
    // The place is empty when the document as a whole is wrong, for instance in its "type"; the
    // message then stands without a leading colon.
    error = ctx.Where().empty() ? e.what() : ctx.Where() + ": " + e.what();
    return nullptr;
  }
  return asset;
}

}  // namespace engine
