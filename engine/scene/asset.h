#pragma once

#include <string>

namespace engine {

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

}  // namespace engine
