#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/tags.h"

namespace engine {

class Asset;
using Json = nlohmann::json;

/// A scene, prefab or asset file that does not match what its types expect. The place
/// (object, component, field) is in ReadContext::Where() when it is caught.
class SerializationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Resolves references while a file (or a clone) is read. References are fixed up after
/// every object of the file exists, so they may point forwards.
class ReadContext {
 public:
  void Register(std::int64_t id, Object& object);
  Object* Lookup(std::int64_t id) const;
  /// Objects outside the hierarchy being cloned, referred to by index.
  void SetExternals(std::vector<Ref<Object>> externals) { externals_ = std::move(externals); }
  Object* External(std::size_t index) const;
  /// Assets made at run time (no path) that a clone shares with its original.
  void SetExternalAssets(std::vector<std::shared_ptr<Asset>> assets) {
    externalAssets_ = std::move(assets);
  }
  std::shared_ptr<Asset> ExternalAsset(std::size_t index) const {
    return index < externalAssets_.size() ? externalAssets_[index] : nullptr;
  }
  /// Queues a fix-up to run once every object exists; its errors name the current place.
  void Defer(std::function<void()> fixup);
  void RunFixups();
  /// The place being read ("object 'Panel/Button'", "component 'Image'", "field 'sprite'").
  void PushWhere(std::string where) { where_.push_back(std::move(where)); }
  void PopWhere() { where_.pop_back(); }
  std::string Where() const;

 private:
  struct Fixup {
    std::function<void()> run;
    std::string where;
  };
  std::vector<std::string> where_;
  std::unordered_map<std::int64_t, Object*> ids_;
  std::vector<Ref<Object>> externals_;
  std::vector<std::shared_ptr<Asset>> externalAssets_;
  std::vector<Fixup> fixups_;
};

/// Gives ids to the objects being written; references leaving the written hierarchy are
/// kept as externals when cloning and refused when writing a file.
class WriteContext {
 public:
  explicit WriteContext(bool allowExternal) : allowExternal_(allowExternal) {}
  std::int64_t Assign(const Object& object);
  /// The id of an object inside the written hierarchy, or -1.
  std::int64_t IdOf(const Object& object) const;
  Json Reference(Object& object);
  std::vector<Ref<Object>> TakeExternals() { return std::move(externals_); }
  /// A run-time asset (no path): shared by a clone, refused when writing a file.
  Json ExternalAsset(std::shared_ptr<Asset> asset);
  std::vector<std::shared_ptr<Asset>> TakeExternalAssets() { return std::move(externalAssets_); }

 private:
  bool allowExternal_;
  std::vector<std::shared_ptr<Asset>> externalAssets_;
  std::unordered_map<const Object*, std::int64_t> ids_;
  std::vector<Ref<Object>> externals_;
  std::int64_t next_ = 1;
};

/// Reads and writes one field type. Specialise it to make a new type serialisable.
template <typename T, typename Enable = void>
struct FieldCodec;

// Checked readers: every value taken from a file goes through one of these (or a FieldCodec
// built on them), so a wrong kind or an out-of-range value is a SerializationError naming
// what was expected, never a JSON library exception.
[[noreturn]] void ThrowExpected(const char* what, const Json& got);
/// A number that fits a float.
float ReadNumber(const Json& value);
/// An object or component id: a whole number.
std::int64_t ReadId(const Json& value);
/// A position in a list kept beside the file (clone externals): a whole number >= 0.
std::size_t ReadIndex(const Json& value);

/// A whole number that fits T.
template <typename T>
T ReadWholeNumber(const Json& v, const char* what) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return static_cast<T>(n);
    }
  } else if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    const bool fits =
        std::is_signed_v<T>
            ? n >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                  n <= static_cast<std::int64_t>(std::numeric_limits<T>::max())
            : n >= 0 && static_cast<std::uint64_t>(n) <= std::numeric_limits<T>::max();
    if (fits) {
      return static_cast<T>(n);
    }
  }
  ThrowExpected(what, v);
}

template <>
struct FieldCodec<bool> {
  static void Read(const Json& v, bool& out, ReadContext&) {
    if (!v.is_boolean()) {
      ThrowExpected("true or false", v);
    }
    out = v.get<bool>();
  }
  static Json Write(const bool& v, WriteContext&) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& v, T& out, ReadContext&) {
    out = ReadWholeNumber<T>(v, "a whole number in range");
  }
  static Json Write(const T& v, WriteContext&) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(const Json& v, T& out, ReadContext&) { out = static_cast<T>(ReadNumber(v)); }
  static Json Write(const T& v, WriteContext&) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void Read(const Json& v, T& out, ReadContext&) {
    out = static_cast<T>(
        ReadWholeNumber<std::underlying_type_t<T>>(v, "a whole number (enumeration value)"));
  }
  static Json Write(const T& v, WriteContext&) { return static_cast<std::underlying_type_t<T>>(v); }
};

template <>
struct FieldCodec<std::string> {
  static void Read(const Json& v, std::string& out, ReadContext&) {
    if (!v.is_string()) {
      ThrowExpected("a string", v);
    }
    out = v.get<std::string>();
  }
  static Json Write(const std::string& v, WriteContext&) { return v; }
};

template <>
struct FieldCodec<Vector2> {
  static void Read(const Json& v, Vector2& out, ReadContext& ctx);
  static Json Write(const Vector2& v, WriteContext&) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vector3> {
  static void Read(const Json& v, Vector3& out, ReadContext& ctx);
  static Json Write(const Vector3& v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};

/// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  static void Read(const Json& v, Color& out, ReadContext& ctx);
  static Json Write(const Color& v, WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <>
struct FieldCodec<Rect> {
  static void Read(const Json& v, Rect& out, ReadContext& ctx);
  static Json Write(const Rect& v, WriteContext&) {
    return Json::array({v.x, v.y, v.width, v.height});
  }
};

/// A layer mask is a number or a list of layer names.
template <>
struct FieldCodec<LayerMask> {
  static void Read(const Json& v, LayerMask& out, ReadContext& ctx);
  static Json Write(const LayerMask& v, WriteContext&) { return v.value; }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
  static void Read(const Json& v, std::vector<T>& out, ReadContext& ctx) {
    if (!v.is_array()) {
      ThrowExpected("a list", v);
    }
    out.clear();
    out.resize(v.size());  // sized once: deferred reference fix-ups keep element addresses
    for (std::size_t i = 0; i < v.size(); ++i) {
      try {
        FieldCodec<T>::Read(v[i], out[i], ctx);
      } catch (const SerializationError& e) {
        throw SerializationError("item " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  static Json Write(const std::vector<T>& v, WriteContext& ctx) {
    Json out = Json::array();
    for (const T& item : v) {
      out.push_back(FieldCodec<T>::Write(item, ctx));
    }
    return out;
  }
};

/// Resolves a looked-up object to the referenced type: a component reference may name
/// the object that carries the component.
template <typename T>
T* ResolveReference(Object* found) {
  if (found == nullptr) {
    return nullptr;
  }
  if (T* direct = dynamic_cast<T*>(found)) {
    return direct;
  }
  if constexpr (std::is_base_of_v<Component, T>) {
    if (auto* object = dynamic_cast<GameObject*>(found)) {
      return object->GetComponent<T>();
    }
  }
  if constexpr (std::is_same_v<T, GameObject>) {
    if (auto* component = dynamic_cast<Component*>(found)) {
      return &component->gameObject();
    }
  }
  return nullptr;
}

/// References are null, {"ref": id} to an object or component of the same file, or
/// {"ext": n} to an object outside a clone.
template <typename T>
struct FieldCodec<Ref<T>> {
  static void Read(const Json& v, Ref<T>& out, ReadContext& ctx) {
    out.Reset();
    if (v.is_null()) {
      return;
    }
    if (v.is_object() && v.contains("ext")) {
      out = ResolveReference<T>(ctx.External(ReadIndex(v["ext"])));
      return;
    }
    if (!v.is_object() || !v.contains("ref") || !v["ref"].is_number_integer()) {
      ThrowExpected("a reference {\"ref\": id} or null", v);
    }
    const std::int64_t id = ReadId(v["ref"]);
    ctx.Defer([&out, &ctx, id] {
      Object* found = ctx.Lookup(id);
      if (found == nullptr) {
        throw SerializationError("reference to id " + std::to_string(id) + " that the file lacks");
      }
      T* target = ResolveReference<T>(found);
      if (target == nullptr) {
        throw SerializationError("id " + std::to_string(id) + " is not of the referenced type");
      }
      out = target;
    });
  }
  static Json Write(const Ref<T>& v, WriteContext& ctx) {
    T* target = v.Get();
    return target == nullptr ? Json(nullptr) : ctx.Reference(*target);
  }
};

// ---- registered types ----

/// One serialisable field of a registered type.
struct FieldInfo {
  std::string name;
  std::function<void(void* object, const Json& value, ReadContext& ctx)> read;
  std::function<Json(const void* object, WriteContext& ctx)> write;
};

/// A registered component or data asset type.
struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::type_index base = typeid(void);
  /// Adds a component of this type to an object; empty for data assets.
  std::function<Component&(GameObject&)> addComponent;
  /// Casts a Component or asset pointer of this type to the void* the fields use.
  std::function<void*(void*)> fromBase;
  std::vector<FieldInfo> fields;
};

/// The table of serialisable types, filled by DG_REGISTER_* declarations at start-up.
class TypeRegistry {
 public:
  static TypeRegistry& Instance();
  void Add(TypeInfo info);
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  /// Finds the most derived registered type of a live component.
  const TypeInfo* FindFor(const Component& component) const;
  /// The fields of a type and of its registered bases, bases first.
  std::vector<const FieldInfo*> AllFields(const TypeInfo& type) const;

 private:
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

/// Declares the fields of type T; used inside DG_REGISTER_COMPONENT / DG_REGISTER_ASSET.
template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// A public data member.
  template <typename F>
  TypeBuilder& Field(std::string name, F T::*member) {
    info_.fields.push_back(FieldInfo{std::move(name),
                                     [member](void* o, const Json& v, ReadContext& ctx) {
                                       FieldCodec<F>::Read(v, static_cast<T*>(o)->*member, ctx);
                                     },
                                     [member](const void* o, WriteContext& ctx) {
                                       return FieldCodec<F>::Write(
                                           static_cast<const T*>(o)->*member, ctx);
                                     }});
    return *this;
  }

  /// A value reached through a getter and a setter (state that must react to changes).
  template <typename F, typename Get, typename Set>
  TypeBuilder& Property(std::string name, Get get, Set set) {
    info_.fields.push_back(FieldInfo{std::move(name),
                                     [set](void* o, const Json& v, ReadContext& ctx) {
                                       F value{};
                                       FieldCodec<F>::Read(v, value, ctx);
                                       set(*static_cast<T*>(o), value);
                                     },
                                     [get](const void* o, WriteContext& ctx) {
                                       return FieldCodec<F>::Write(get(*static_cast<const T*>(o)),
                                                                   ctx);
                                     }});
    return *this;
  }

  /// Inherits the fields registered for a base type.
  template <typename B>
  TypeBuilder& Base() {
    info_.base = std::type_index(typeid(B));
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <typename T>
bool RegisterComponentType(const char* name, void (*describe)(TypeBuilder<T>&)) {
  static_assert(std::is_base_of_v<Component, T>);
  TypeInfo info;
  info.name = name;
  info.type = std::type_index(typeid(T));
  if constexpr (!std::is_abstract_v<T>) {
    info.addComponent = [](GameObject& o) -> Component& { return o.AddComponent<T>(); };
  }
  info.fromBase = [](void* p) -> void* {
    return static_cast<void*>(dynamic_cast<T*>(static_cast<Component*>(p)));
  };
  TypeBuilder<T> builder(info);
  describe(builder);
  TypeRegistry::Instance().Add(std::move(info));
  return true;
}

#define DG_CONCAT_INNER(a, b) a##b
#define DG_CONCAT(a, b) DG_CONCAT_INNER(a, b)

/// Registers a component type under a name, followed by a body that declares its fields:
///   DG_REGISTER_COMPONENT(Level, "Level") { type.Field("dogTag", &Level::dogTag); }
#define DG_REGISTER_COMPONENT(Type, Name)                                            \
  static void DG_CONCAT(dgDescribe, __LINE__)(::engine::TypeBuilder<Type> & type);   \
  [[maybe_unused]] static const bool DG_CONCAT(dgRegistered, __LINE__) =             \
      ::engine::RegisterComponentType<Type>(Name, &DG_CONCAT(dgDescribe, __LINE__)); \
  static void DG_CONCAT(dgDescribe, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<Type> & type)

// ---- object trees ----

/// Reads object trees from scene and prefab JSON and writes them back.
class ObjectSerializer {
 public:
  /// Starts a construction and builds objects in it with read (which reads them through ctx
  /// and returns the roots), then runs the fixups. On any failure, a codec's own too,
  /// everything it built is destroyed, the construction ended, and false returned with
  /// "<where>: <what>" in error: never half a tree. On success the construction stays open
  /// for the caller to end with EndConstruction(roots) when the objects may wake.
  static bool ConstructObjects(Engine& engine, ReadContext& ctx,
                               const std::function<std::vector<GameObject*>()>& read,
                               std::vector<GameObject*>& roots, std::string& error);
  /// Builds the objects of a list (scene roots) under construction; throws on errors.
  static std::vector<GameObject*> ReadObjects(Engine& engine, const Json& objects,
                                              ReadContext& ctx);
  static GameObject& ReadObject(Engine& engine, const Json& object, Transform* parent,
                                ReadContext& ctx);
  /// Writes an object with its components and children.
  static Json WriteObject(const GameObject& object, WriteContext& ctx);
  /// Gives ids to an object tree before writing it, so references inside it resolve.
  static void AssignIds(const GameObject& object, WriteContext& ctx);
};

}  // namespace engine
