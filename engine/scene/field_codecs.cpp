/*
 * Turns JSON into field values and back, and keeps the tables that stand for object identity on
 * the way. Reading has two phases: values and assets are set at once, while references to ids wait
 * in the read context until RunFixups, when the objects must have been registered. Writing needs
 * the reverse order: an object has to be given its id by Assign before a reference to it is
 * written, or it counts as external. Bad input surfaces as a SerializationError, to which lists
 * and fix-ups add the place.
 */
#include "engine/scene/field_codecs.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/scene/asset_database.h"

namespace engine {
namespace {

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

// The list check comes first because size() also answers for other kinds, such as an object's
// members. On return the count lies between minCount and maxCount, so callers index up to minCount
// unchecked and test the size for the rest.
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
  // Compared as a double before the cast, since converting an out-of-range double to float is
  // undefined. The negated form also turns away NaN, for which every comparison is false; 1e300
  // fails here too.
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
  // Two numbers are enough for a flat position: [3, 4] becomes (3, 4, 0).
  out = {f[0], f[1], f.size() > 2 ? f[2] : 0.0f};
}

void FieldCodec<Color>::Read(const Json& v, Color& out, ReadContext&) {
  if (v.is_string()) {
    const std::string hex = v.get<std::string>();
    if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#' ||
        hex.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
      ThrowExpected("a colour \"#RRGGBB\" or \"#RRGGBBAA\"", v);
    }
    // Takes the two hex digits at this offset, already checked above, so strtol cannot stop early.
    // "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 as there is no fourth
    // pair.
    auto channel = [&](std::size_t at) {
      return static_cast<float>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
    };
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
  // Covers signed and unsigned whole numbers; -1 is then refused as out of range, and 3.0 is no
  // integer, so it ends in the error below.
  if (v.is_number_integer()) {
    out.value = ReadWholeNumber<std::uint32_t>(v, "a layer mask within 32 bits");
    return;
  }
  if (!v.is_array()) {
    ThrowExpected("a layer mask (number or list of layer names)", v);
  }
  out.value = 0;
  for (const Json& name : v) {
    if (!name.is_string()) {
      ThrowExpected("a layer name", name);
    }
    const int layer = Engine::Current().tags().NameToLayer(name.get<std::string>());
    if (layer < 0) {
      throw SerializationError("unknown layer '" + name.get<std::string>() + "'");
    }
    // Layers 0 and 3 give 1 | 8 = 9. A name listed twice changes nothing, and an empty list leaves
    // the mask at 0.
    out.value |= 1u << layer;
  }
}

// ---- lists, references and assets ----

void ReadList(const Json& v, void* list, const ListAccess& access, const FieldOps& item,
              ReadContext& ctx) {
  if (!v.is_array()) {
    ThrowExpected("a list", v);
  }
  // Emptied first so that no element keeps values from before the read.
  access.resize(list, 0);
  access.resize(list, v.size());  // sized once: deferred reference fix-ups keep element addresses
  for (std::size_t i = 0; i < v.size(); ++i) {
    try {
      item.read(v[i], access.at(list, i), ctx);
    } catch (const SerializationError& e) {
      // Each level of nesting adds its own prefix, so a bad value in a list of lists reads "item
      // 2: item 0: expected ...".
      throw SerializationError("item " + std::to_string(i) + ": " + e.what());
    }
  }
}

void WriteList(const void* list, Json& out, const ListAccess& access, const FieldOps& item,
               WriteContext& ctx) {
  // Set even when there are no items, so an empty list is written as [] and not null.
  out = Json::array();
  for (std::size_t i = 0; i < access.size(list); ++i) {
    item.write(access.atConst(list, i), out.emplace_back(), ctx);
  }
}

void ReadReference(const Json& v, ReadContext& ctx, std::function<bool(Object*)> bind) {
  // Clears the old target up front, so a null or a failed read leaves no stale reference behind.
  bind(nullptr);
  if (v.is_null()) {
    return;
  }
  if (v.is_object() && v.contains("ext")) {
    // Externals exist already, so they bind at once. The result is ignored: a missing or
    // mismatched target is not an error here, unlike an id below.
    bind(ctx.External(ReadIndex(v["ext"])));
    return;
  }
  if (!v.is_object() || !v.contains("ref") || !v["ref"].is_number_integer()) {
    ThrowExpected("a reference {\"ref\": id} or null", v);
  }
  const std::int64_t id = ReadId(v["ref"]);
  // Deferred because the target may come later in the file. The context is captured by reference,
  // which holds since it also owns the queue; whatever bind points at must stay in place until
  // RunFixups.
  ctx.Defer([bind = std::move(bind), &ctx, id] {
    Object* found = ctx.Lookup(id);
    if (found == nullptr) {
      throw SerializationError("reference to id " + std::to_string(id) + " that the file lacks");
    }
    if (!bind(found)) {
      throw SerializationError("id " + std::to_string(id) + " is not of the referenced type");
    }
  });
}

void WriteReference(Object* target, Json& out, WriteContext& ctx) {
  out = target == nullptr ? Json(nullptr) : ctx.Reference(*target);
}

// Unlike object references, assets resolve during the read, so a path that cannot be loaded fails
// right at its field.
void ReadAssetReference(const Json& v, void* field, const AssetSlot& slot, ReadContext& ctx) {
  slot.assign(field, nullptr);
  if (v.is_null()) {
    return;
  }
  if (v.is_object() && v.contains("asset_ext")) {
    slot.assign(field, ctx.ExternalAsset(ReadIndex(v["asset_ext"])));
    return;
  }
  if (!v.is_string()) {
    ThrowExpected("an asset path or null", v);
  }
  if (!slot.load(field, v.get<std::string>())) {
    throw SerializationError("cannot load asset '" + v.get<std::string>() + "'");
  }
}

void WriteAssetReference(std::shared_ptr<Asset> asset, Json& out, WriteContext& ctx) {
  if (!asset) {
    out = nullptr;
  } else if (!asset->assetPath().empty()) {
    out = asset->assetPath();
  } else {
    out = ctx.ExternalAsset(std::move(asset));
  }
}

// ---- contexts ----

void ReadContext::Register(std::int64_t id, Object& object) {
  // emplace never replaces, so on a duplicate the first object keeps the id and the read fails.
  if (!ids_.emplace(id, &object).second) {
    throw SerializationError("id " + std::to_string(id) + " is used twice");
  }
}

Object* ReadContext::Lookup(std::int64_t id) const {
  const auto it = ids_.find(id);
  return it == ids_.end() ? nullptr : it->second;
}

Object* ReadContext::External(std::size_t index) const {
  return index < externals_.size() ? externals_[index].Get() : nullptr;
}

void ReadContext::Defer(std::function<void()> fixup) {
  // The place is saved as text now, because where_ will have moved on by the time the fix-up runs.
  fixups_.push_back(Fixup{std::move(fixup), Where()});
}

// Runs the queue in the order it was filled. A fix-up must not call Defer, as growing the vector
// would break this loop. If one throws, where_ still names its field, since the clearing below is
// skipped.
void ReadContext::RunFixups() {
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

// Calling it again for the same object returns the same id and uses up no number. Objects are
// keyed by address, so they must stay alive while the context is in use.
std::int64_t WriteContext::Assign(const Object& object) {
  const auto [it, added] = ids_.emplace(&object, next_);
  if (added) {
    ++next_;
  }
  return it->second;
}

std::int64_t WriteContext::IdOf(const Object& object) const {
  const auto it = ids_.find(&object);
  // -1 marks an object without an id; Reference relies on assigned ids being zero or more.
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
  externals_.emplace_back(&object);
  // The index is the position just filled: the first external gets 0, the next 1. A target
  // referenced twice takes two entries. Readers look it up by position, so the list's order must
  // be kept.
  return Json{{"ext", externals_.size() - 1}};
}

Json WriteContext::ExternalAsset(std::shared_ptr<Asset> asset) {
  if (!allowExternal_) {
    throw SerializationError("an asset made at run time cannot be written to a file");
  }
  externalAssets_.push_back(std::move(asset));
  return Json{{"asset_ext", externalAssets_.size() - 1}};
}

// ---- the leaf types ----

template void ReadEnumNumber<char>(const Json&, char&);
// The enum codec calls this pair with the enum's underlying type, which is int for an enum class
// that names none.
template void WriteEnumNumber<char>(char, Json&);
template void ReadEnumNumber<signed char>(const Json&, signed char&);
template void WriteEnumNumber<signed char>(signed char, Json&);
template void ReadEnumNumber<unsigned char>(const Json&, unsigned char&);
template void WriteEnumNumber<unsigned char>(unsigned char, Json&);
template void ReadEnumNumber<short>(const Json&, short&);
template void WriteEnumNumber<short>(short, Json&);
template void ReadEnumNumber<unsigned short>(const Json&, unsigned short&);
template void WriteEnumNumber<unsigned short>(unsigned short, Json&);
template void ReadEnumNumber<int>(const Json&, int&);
template void WriteEnumNumber<int>(int, Json&);
template void ReadEnumNumber<unsigned>(const Json&, unsigned&);
template void WriteEnumNumber<unsigned>(unsigned, Json&);
template void ReadEnumNumber<long>(const Json&, long&);
template void WriteEnumNumber<long>(long, Json&);
template void ReadEnumNumber<unsigned long>(const Json&, unsigned long&);
template void WriteEnumNumber<unsigned long>(unsigned long, Json&);
template void ReadEnumNumber<long long>(const Json&, long long&);
template void WriteEnumNumber<long long>(long long, Json&);
template void ReadEnumNumber<unsigned long long>(const Json&, unsigned long long&);
template void WriteEnumNumber<unsigned long long>(unsigned long long, Json&);

// Emits Get for each leaf type, so code that sees only its declaration can link to it. The bodies
// come from field_codecs.h, which must be included above.
template struct FieldOpsOf<bool>;
template struct FieldOpsOf<char>;
template struct FieldOpsOf<signed char>;
template struct FieldOpsOf<unsigned char>;
template struct FieldOpsOf<short>;
template struct FieldOpsOf<unsigned short>;
template struct FieldOpsOf<int>;
template struct FieldOpsOf<unsigned>;
template struct FieldOpsOf<long>;
template struct FieldOpsOf<unsigned long>;
template struct FieldOpsOf<long long>;
template struct FieldOpsOf<unsigned long long>;
template struct FieldOpsOf<float>;
template struct FieldOpsOf<double>;
template struct FieldOpsOf<std::string>;
template struct FieldOpsOf<Vector2>;
template struct FieldOpsOf<Vector3>;
template struct FieldOpsOf<Color>;
template struct FieldOpsOf<Rect>;
template struct FieldOpsOf<LayerMask>;

}  // namespace engine
