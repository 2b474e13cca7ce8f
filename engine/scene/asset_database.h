#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/log.h"
#include "engine/scene/asset.h"
#include "engine/scene/type_registry.h"

namespace engine {

class Engine;

/// Loads assets by path relative to the assets folder, once each; later loads share the copy.
/// The engine's one is a system of its own, made by Assets on first use.
/// A type T is loadable when it has `static std::shared_ptr<T> LoadFromFile(const
/// std::filesystem::path&, std::string& error)` or derives from ScriptableObject.
class AssetDatabase final : public EngineSystem {
 public:
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& root() const { return root_; }
  /// Another folder searched after the root, for assets made at build time.
  void AddSearchRoot(std::filesystem::path root) { extraRoots_.push_back(std::move(root)); }
  /// The file for a relative path: the first root that has it, else under the main root.
  std::filesystem::path Resolve(std::string_view relative) const;

  /// The asset, or nullptr with an error log naming the file and the reason.
  template <typename T>
  std::shared_ptr<T> Load(std::string_view path);
  /// Reads the file again (a designer changed it): on success the new copy replaces the
  /// cached one and is returned; otherwise nullptr with an error log, the cache unchanged.
  template <typename T>
  std::shared_ptr<T> Reload(std::string_view path);
  /// Forgets cached assets; live users keep their copies.
  void Clear() { cache_.clear(); }
  /// Forgets the cached assets of one file: the file itself and the assets inside it
  /// ("atlas.json" and "atlas.json#sprite"); live users keep their copies, so its memory goes
  /// with the last of them.
  void Forget(std::string_view file);
  /// True when the asset is cached, so Load returns it without reading anything.
  template <typename T>
  bool Contains(std::string_view path) const {
    return Cached<T>(path) != nullptr;
  }
  /// The cached asset, or nullptr; never reads a file.
  template <typename T>
  std::shared_ptr<T> Cached(std::string_view path) const {
    const auto it = cache_.find(std::make_pair(std::type_index(typeid(T)), std::string(path)));
    return it == cache_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }
  /// Caches an asset loaded elsewhere (on a worker) under its path, unless a load got there
  /// first; returns the cached one.
  std::shared_ptr<Asset> Adopt(std::type_index type, std::string_view path,
                               std::shared_ptr<Asset> asset);

 private:
  std::filesystem::path root_ = "assets";
  std::vector<std::filesystem::path> extraRoots_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache_;
};

/// A data asset of a registered type read from its file, or nullptr with error set.
std::shared_ptr<ScriptableObject> LoadDataAsset(const std::filesystem::path& path,
                                                std::type_index type, std::string& error);

template <typename T>
std::shared_ptr<T> AssetDatabase::Load(std::string_view path) {
  const auto key = std::make_pair(std::type_index(typeid(T)), std::string(path));
  if (const auto it = cache_.find(key); it != cache_.end()) {
    return std::static_pointer_cast<T>(it->second);
  }
  std::string error;
  std::shared_ptr<T> asset;
  if constexpr (std::is_base_of_v<ScriptableObject, T>) {
    asset = std::static_pointer_cast<T>(LoadDataAsset(Resolve(path), typeid(T), error));
  } else {
    asset = T::LoadFromFile(Resolve(path), error);
  }
  if (!asset) {
    LogError("asset '{}': {}", path, error);
    return nullptr;
  }
  static_cast<Asset&>(*asset).assetPath_ = std::string(path);
  cache_.emplace(key, asset);
  return asset;
}

template <typename T>
std::shared_ptr<T> AssetDatabase::Reload(std::string_view path) {
  const auto key = std::make_pair(std::type_index(typeid(T)), std::string(path));
  const auto it = cache_.find(key);
  std::shared_ptr<Asset> kept;
  if (it != cache_.end()) {
    kept = it->second;
    cache_.erase(it);
  }
  std::shared_ptr<T> fresh = Load<T>(path);
  if (!fresh && kept) {
    cache_.emplace(key, std::move(kept));
  }
  return fresh;
}

template <typename T>
bool RegisterAssetType(const char* name, void (*describe)(TypeBuilder<T>&)) {
  static_assert(std::is_base_of_v<ScriptableObject, T>);
  TypeInfo info;
  info.name = name;
  info.type = std::type_index(typeid(T));
  info.makeAsset = [] { return std::make_shared<T>(); };
  info.fromBase = [](void* p) -> void* {
    return static_cast<void*>(static_cast<T*>(static_cast<ScriptableObject*>(p)));
  };
  TypeBuilder<T> builder(info);
  describe(builder);
  TypeRegistry::Instance().Add(std::move(info));
  return true;
}

/// Registers a data asset type and its fields, like DG_REGISTER_COMPONENT.
#define DG_REGISTER_ASSET(Type, Name)                                              \
  static void DG_CONCAT(dgDescribe, __LINE__)(::engine::TypeBuilder<Type> & type); \
  [[maybe_unused]] static const bool DG_CONCAT(dgRegistered, __LINE__) =           \
      ::engine::RegisterAssetType<Type>(Name, &DG_CONCAT(dgDescribe, __LINE__));   \
  static void DG_CONCAT(dgDescribe, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<Type> & type)

/// The engine's asset database, made on first use and torn down with the engine.
AssetDatabase& Assets(Engine& engine);
/// The asset database of the running engine.
AssetDatabase& CurrentAssets();

// The JSON side of asset fields, defined with the codecs: load reads a path into the field
// (false when it cannot), assign sets it to a clone's run-time asset or to nothing.
struct AssetSlot {
  bool (*load)(void* field, const std::string& path);
  void (*assign)(void* field, std::shared_ptr<Asset> asset);
};
void ReadAssetReference(const Json& v, void* field, const AssetSlot& slot, ReadContext& ctx);
void WriteAssetReference(std::shared_ptr<Asset> asset, Json& out, WriteContext& ctx);

template <typename T>
const FieldOps&
FieldOpsOf<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>>::Get() {
  static const AssetSlot slot{[](void* field, const std::string& path) {
                                auto& out = *static_cast<std::shared_ptr<T>*>(field);
                                out = CurrentAssets().Load<T>(path);
                                return out != nullptr;
                              },
                              [](void* field, std::shared_ptr<Asset> asset) {
                                *static_cast<std::shared_ptr<T>*>(field) =
                                    std::dynamic_pointer_cast<T>(asset);
                              }};
  static const FieldOps ops{
      [](const Json& v, void* field, ReadContext& ctx) { ReadAssetReference(v, field, slot, ctx); },
      [](const void* field, Json& out, WriteContext& ctx) {
        WriteAssetReference(*static_cast<const std::shared_ptr<T>*>(field), out, ctx);
      }};
  return ops;
}

}  // namespace engine
