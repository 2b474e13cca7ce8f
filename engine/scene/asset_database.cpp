/*
 * Finds asset files across the search roots and edits the cache, whose key pairs type with path,
 * so one path can hold an entry per type.
 */
#include "engine/scene/asset_database.h"

#include "engine/core/engine.h"

namespace engine {

std::filesystem::path AssetDatabase::Resolve(std::string_view relative) const {
  std::filesystem::path main = root_ / relative;
  // With an error code, a failed lookup counts as missing instead of throwing.
  std::error_code ec;
  if (std::filesystem::exists(main, ec)) {
    return main;
  }
  for (const std::filesystem::path& root : extraRoots_) {
    std::filesystem::path candidate = root / relative;
    if (std::filesystem::exists(candidate, ec)) {
      return candidate;
    }
  }
  return main;
}

void AssetDatabase::Forget(std::string_view file) {
  for (auto it = cache_.begin(); it != cache_.end();) {
    const std::string& path = it->first.second;
    // The '#' must follow the name directly: forgetting "a.json" drops "a.json#x" but keeps
    // "a.json5".
    const bool inside = path.size() > file.size() && path[file.size()] == '#';
    if (path.compare(0, file.size(), file) == 0 && (path.size() == file.size() || inside)) {
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

std::shared_ptr<Asset> AssetDatabase::Adopt(std::type_index type, std::string_view path,
                                            std::shared_ptr<Asset> asset) {
  auto key = std::make_pair(type, std::string(path));
  if (const auto it = cache_.find(key); it != cache_.end()) {
    return it->second;
  }
  // Only the copy that enters the cache gets the path; a latecomer was already turned away above,
  // unstamped. The asset must not be null here.
  asset->assetPath_ = std::string(path);
  cache_.emplace(std::move(key), asset);
  return asset;
}

AssetDatabase& Assets(Engine& engine) {
  if (AssetDatabase* assets = engine.GetSystem<AssetDatabase>()) {
    return *assets;
  }
  return engine.AddSystem<AssetDatabase>();
}

AssetDatabase& CurrentAssets() {
  return Assets(Engine::Current());
}

}  // namespace engine
