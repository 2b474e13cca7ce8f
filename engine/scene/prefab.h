#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/scene/asset_database.h"

namespace engine {

/// An object tree stored as JSON ({"root": {...}}), instantiated into the scene on demand.
/// Every instance is an independent copy; references inside the tree point into the copy.
class Prefab final : public Asset {
 public:
  static std::shared_ptr<Prefab> LoadFromFile(const std::filesystem::path& path,
                                              std::string& error);
  /// A prefab from an object entry held in memory; source names it in error logs.
  static std::shared_ptr<Prefab> FromJson(Json root, std::string source);
  ~Prefab() override;

  const Json& root() const { return *root_; }
  const std::string& source() const { return source_; }

 private:
  std::unique_ptr<Json> root_;
  std::string source_;
};

/// Creates an instance of the prefab at its own pose, optionally under a parent (local pose
/// kept). Returns nullptr with an error log naming file, object and field when it is broken.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
/// As above, placed at a world position and z rotation (degrees).
GameObject* Instantiate(const Prefab& prefab, Vector3 position, float rotation,
                        Transform* parent = nullptr);
/// Clones a live object with its children; references into the clone are remapped,
/// references elsewhere are kept. An inactive original gives an inactive clone.
GameObject& Instantiate(GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(GameObject& original, Vector3 position, float rotation,
                        Transform* parent = nullptr);

/// Clones the object carrying the component and returns the matching component of the clone.
template <typename T>
T& Instantiate(T& original, Transform* parent = nullptr) requires std::is_base_of_v<Component, T> {
  GameObject& clone = Instantiate(original.gameObject(), parent);
  const auto mine = original.gameObject().template GetComponents<T>();
  const auto theirs = clone.GetComponents<T>();
  for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i) {
    if (mine[i] == &original) {
      return *theirs[i];
    }
  }
  return *theirs.front();
}

}  // namespace engine
