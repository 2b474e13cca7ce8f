#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/tags.h"
#include "engine/scene/asset.h"

namespace engine {

class ReadContext;
class WriteContext;
using Json = nlohmann::json;

/// A scene, prefab or asset file that does not match what its types expect. The place
/// (object, component, field) is in ReadContext::Where() when it is caught.
class SerializationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// How one field type is read from and written to a file, without the JSON library: the
/// functions are defined beside the type's FieldCodec (field_codecs.h).
struct FieldOps {
  void (*read)(const Json& value, void* field, ReadContext& ctx);
  void (*write)(const void* field, Json& out, WriteContext& ctx);
};

/// The ops of a field type. A type with a FieldCodec of its own declares a specialisation
/// beside the codec's declaration and defines Get() with CodecFieldOps where the codec is
/// defined; the leaf types are instantiated with the codecs (field_codecs.cpp).
template <typename F, typename Enable = void>
struct FieldOpsOf {
  static const FieldOps& Get();
};

/// Reads and writes one field type (Read(const Json&, T&, ReadContext&) and Write(const T&,
/// WriteContext&) returning Json). Specialise it to make a new type serialisable; the
/// specialisations of the engine's own types are in field_codecs.h.
template <typename T, typename Enable = void>
struct FieldCodec;

// ---- registered types ----

/// One serialisable field of a registered type.
struct FieldInfo {
  std::string name;
  std::function<void(void* object, const Json& value, ReadContext& ctx)> read;
  std::function<void(const void* object, Json& out, WriteContext& ctx)> write;
};

/// A registered component or data asset type.
struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::type_index base = typeid(void);
  /// Adds a component of this type to an object; empty for data assets.
  std::function<Component&(GameObject&)> addComponent;
  /// Makes an empty data asset of this type; empty for components.
  std::function<std::shared_ptr<ScriptableObject>()> makeAsset;
  /// Casts a Component or ScriptableObject pointer of this type to the void* the fields use.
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
    info_.fields.push_back(
        FieldInfo{std::move(name),
                  [member](void* o, const Json& v, ReadContext& ctx) {
                    FieldOpsOf<F>::Get().read(v, &(static_cast<T*>(o)->*member), ctx);
                  },
                  [member](const void* o, Json& out, WriteContext& ctx) {
                    FieldOpsOf<F>::Get().write(&(static_cast<const T*>(o)->*member), out, ctx);
                  }});
    return *this;
  }

  /// A value reached through a getter and a setter (state that must react to changes).
  template <typename F, typename Get, typename Set>
  TypeBuilder& Property(std::string name, Get get, Set set) {
    info_.fields.push_back(FieldInfo{std::move(name),
                                     [set](void* o, const Json& v, ReadContext& ctx) {
                                       F value{};
                                       FieldOpsOf<F>::Get().read(v, &value, ctx);
                                       set(*static_cast<T*>(o), value);
                                     },
                                     [get](const void* o, Json& out, WriteContext& ctx) {
                                       const F& value = get(*static_cast<const T*>(o));
                                       FieldOpsOf<F>::Get().write(&value, out, ctx);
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

// ---- contexts ----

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

// ---- field types built from others ----

// The JSON side of the composite field types, defined with the codecs; the typed side
// (element access, reference resolution) is the templates below.

/// Enumerations without a codec of their own are their number.
template <typename U>
void ReadEnumNumber(const Json& v, U& out);
template <typename U>
void WriteEnumNumber(U value, Json& out);

/// Element access of a list field, so one reader serves every element type.
struct ListAccess {
  void (*resize)(void* list, std::size_t size);
  std::size_t (*size)(const void* list);
  void* (*at)(void* list, std::size_t index);
  const void* (*atConst)(const void* list, std::size_t index);
};
void ReadList(const Json& v, void* list, const ListAccess& access, const FieldOps& item,
              ReadContext& ctx);
void WriteList(const void* list, Json& out, const ListAccess& access, const FieldOps& item,
               WriteContext& ctx);

/// References are null, {"ref": id} to an object or component of the same file, or
/// {"ext": n} to an object outside a clone. bind sets the field to what an entry names
/// (or to nothing) and says whether it was of the referenced type.
void ReadReference(const Json& v, ReadContext& ctx, std::function<bool(Object*)> bind);
void WriteReference(Object* target, Json& out, WriteContext& ctx);

template <typename E>
struct FieldOpsOf<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const FieldOps& Get() {
    using U = std::underlying_type_t<E>;
    static const FieldOps ops{[](const Json& v, void* field, ReadContext&) {
                                U number{};
                                ReadEnumNumber<U>(v, number);
                                *static_cast<E*>(field) = static_cast<E>(number);
                              },
                              [](const void* field, Json& out, WriteContext&) {
                                WriteEnumNumber<U>(static_cast<U>(*static_cast<const E*>(field)),
                                                   out);
                              }};
    return ops;
  }
};

template <typename T>
struct FieldOpsOf<std::vector<T>> {
  static const FieldOps& Get() {
    static const ListAccess access{
        [](void* list, std::size_t size) { static_cast<std::vector<T>*>(list)->resize(size); },
        [](const void* list) { return static_cast<const std::vector<T>*>(list)->size(); },
        [](void* list, std::size_t index) -> void* {
          return &(*static_cast<std::vector<T>*>(list))[index];
        },
        [](const void* list, std::size_t index) -> const void* {
          return &(*static_cast<const std::vector<T>*>(list))[index];
        }};
    static const FieldOps ops{[](const Json& v, void* field, ReadContext& ctx) {
                                ReadList(v, field, access, FieldOpsOf<T>::Get(), ctx);
                              },
                              [](const void* field, Json& out, WriteContext& ctx) {
                                WriteList(field, out, access, FieldOpsOf<T>::Get(), ctx);
                              }};
    return ops;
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

template <typename T>
struct FieldOpsOf<Ref<T>> {
  static const FieldOps& Get() {
    static const FieldOps ops{[](const Json& v, void* field, ReadContext& ctx) {
                                Ref<T>& out = *static_cast<Ref<T>*>(field);
                                ReadReference(v, ctx, [&out](Object* found) {
                                  T* target = ResolveReference<T>(found);
                                  out = target;
                                  return target != nullptr;
                                });
                              },
                              [](const void* field, Json& out, WriteContext& ctx) {
                                WriteReference(static_cast<const Ref<T>*>(field)->Get(), out, ctx);
                              }};
    return ops;
  }
};

/// Asset fields are a path relative to the assets folder, or null; defined with the asset
/// database (asset_database.h).
template <typename T>
struct FieldOpsOf<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static const FieldOps& Get();
};

// The leaf types; their codecs are in field_codecs.h.
extern template struct FieldOpsOf<bool>;
extern template struct FieldOpsOf<char>;
extern template struct FieldOpsOf<signed char>;
extern template struct FieldOpsOf<unsigned char>;
extern template struct FieldOpsOf<short>;
extern template struct FieldOpsOf<unsigned short>;
extern template struct FieldOpsOf<int>;
extern template struct FieldOpsOf<unsigned>;
extern template struct FieldOpsOf<long>;
extern template struct FieldOpsOf<unsigned long>;
extern template struct FieldOpsOf<long long>;
extern template struct FieldOpsOf<unsigned long long>;
extern template struct FieldOpsOf<float>;
extern template struct FieldOpsOf<double>;
extern template struct FieldOpsOf<std::string>;
extern template struct FieldOpsOf<Vector2>;
extern template struct FieldOpsOf<Vector3>;
extern template struct FieldOpsOf<Color>;
extern template struct FieldOpsOf<Rect>;
extern template struct FieldOpsOf<LayerMask>;

}  // namespace engine
