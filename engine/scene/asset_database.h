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
#include "engine/scene/serialization.h"

namespace engine {

class Engine;

/// Something loaded from a file under the assets folder and shared by reference: prefabs,
/// data assets, sprites, clips, materials. Assets made at run time have no path.
class Asset {
 public:
  virtual ~Asset() = default;
  /// The path relative to the assets folder it was loaded from; empty when made at run time.
  const std::string& assetPath() const { return assetPath_; }

 private:
  friend class AssetDatabase;
  std::string assetPath_;
};

/// A data asset: a plain object whose registered fields live in a JSON file
/// {"type": "LevelData", ...fields}. Declared with DG_REGISTER_ASSET.
class ScriptableObject : public Asset {
 public:
  /// Runs once its fields are read from the file, before anyone sees it: for state derived
  /// from the fields (other assets the fields name).
  virtual void OnLoaded() {}
};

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

/// Reads the fields of a data asset file into target; throws SerializationError.
void ReadDataAssetFields(const Json& doc, const TypeInfo& type, void* target, ReadContext& ctx);
/// Parses a JSON file; returns a discarded value and sets error when it cannot.
Json ReadJsonFile(const std::filesystem::path& path, std::string& error);

template <typename T>
std::shared_ptr<T> LoadDataAsset(const std::filesystem::path& path, std::string& error) {
  const TypeInfo* type = TypeRegistry::Instance().Find(std::type_index(typeid(T)));
  if (type == nullptr) {
    error = "the asset type is not registered";
    return nullptr;
  }
  const Json doc = ReadJsonFile(path, error);
  if (doc.is_discarded()) {
    return nullptr;
  }
  auto asset = std::make_shared<T>();
  ReadContext ctx;
  try {
    ReadDataAssetFields(doc, *type, asset.get(), ctx);
    static_cast<ScriptableObject&>(*asset).OnLoaded();
  } catch (const SerializationError& e) {
    error = ctx.Where().empty() ? e.what() : ctx.Where() + ": " + e.what();
    return nullptr;
  }
  return asset;
}

template <typename T>
std::shared_ptr<T> AssetDatabase::Load(std::string_view path) {
  const auto key = std::make_pair(std::type_index(typeid(T)), std::string(path));
  if (const auto it = cache_.find(key); it != cache_.end()) {
    return std::static_pointer_cast<T>(it->second);
  }
  std::string error;
  std::shared_ptr<T> asset;
  if constexpr (std::is_base_of_v<ScriptableObject, T>) {
    asset = LoadDataAsset<T>(Resolve(path), error);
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

/// Asset fields are a path relative to the assets folder, or null.
template <typename T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static void Read(const Json& v, std::shared_ptr<T>& out, ReadContext& ctx);
  static Json Write(const std::shared_ptr<T>& v, WriteContext& ctx);
};

template <typename T>
bool RegisterAssetType(const char* name, void (*describe)(TypeBuilder<T>&)) {
  static_assert(std::is_base_of_v<ScriptableObject, T>);
  TypeInfo info;
  info.name = name;
  info.type = std::type_index(typeid(T));
  info.fromBase = [](void* p) { return p; };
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

template <typename T>
void FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>>::Read(
    const Json& v, std::shared_ptr<T>& out, ReadContext& ctx) {
  out.reset();
  if (v.is_null()) {
    return;
  }
  if (v.is_object() && v.contains("asset_ext")) {
    out = std::dynamic_pointer_cast<T>(ctx.ExternalAsset(ReadIndex(v["asset_ext"])));
    return;
  }
  if (!v.is_string()) {
    ThrowExpected("an asset path or null", v);
  }
  out = CurrentAssets().Load<T>(v.get<std::string>());
  if (!out) {
    throw SerializationError("cannot load asset '" + v.get<std::string>() + "'");
  }
}

template <typename T>
Json FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>>::Write(
    const std::shared_ptr<T>& v, WriteContext& ctx) {
  if (!v) {
    return nullptr;
  }
  if (!v->assetPath().empty()) {
    return v->assetPath();
  }
  return ctx.ExternalAsset(v);
}

}  // namespace engine
