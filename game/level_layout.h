#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene/type_registry.h"
#include "game/piece_shape.h"

namespace engine {
class PhysicsMaterial2D;
class Prefab;
}  // namespace engine

/// One line of a level's layout: a piece of scenery (block, wall, platform, target band)
/// or a prefab placed in the level (dog, hive, lava...). In a level file it is one object
/// whose single free key names the piece and gives the object's name:
///   {"block": "Ground", "at": [0, -7.5], "size": [10.8, 1.6], "material": "grass"}
///   {"platform": "Ramp", "points": [[-5, -3], [-1, -5], [-1, -5.4], [-5, -3.4]], "material":
///   "ice"}
///   {"target": "Band", "at": [0.8, -4.8], "size": [4.6, 0.8]}
///   {"hive": "HiveLeft", "at": [-3.5, 4], "bees": 5, "every": 1.2}
///   {"lava": "Pool", "at": [0, -7.56], "scale": [0.78, 1]}
struct LayoutLine {
  /// The piece name: "block", "wall", "platform", "target", or a prefab "prefabs/NAME.json".
  std::string piece;
  /// The name of the object made for it.
  std::string name;
  /// Position of the piece in the level (world units); rotation in degrees.
  engine::Vector2 at;
  float rotation = 0.0f;

  /// Scenery: the outline and its material name (none for a target band).
  PieceShape shape;
  std::string material;
  std::shared_ptr<engine::PhysicsMaterial2D> physicsMaterial;

  /// A prefab piece: the prefab and the scale of its place.
  std::shared_ptr<engine::Prefab> prefab;
  engine::Vector2 scale{1.0f, 1.0f};
  /// A hive's bee count and mean interval, when the line sets them.
  std::optional<int> bees;
  std::optional<float> every;

  bool IsScenery() const { return prefab == nullptr; }
};

/// The compact form of a level: its scenery and pieces as one line each, in the order they
/// are built. Sits on the level root beside Level; on waking it builds one child object per
/// line: scenery gets its collider here and its look from AddPieceLook, a prefab piece is
/// placed like a LevelPiece (the prefab instantiated under an object at the line's place).
class LevelLayout final : public engine::Component {
 public:
  /// Solid scenery names one of these materials; each has its physics material file.
  static constexpr const char* kMaterials[] = {"grass", "stone", "wood", "ice"};
  /// The most points a polygon piece may have, and the largest side a piece may span.
  static constexpr std::size_t kMaxPolygonPoints = 64;
  static constexpr float kMaxPieceExtent = 100.0f;

  std::vector<LayoutLine> pieces;

  void Awake() override;
  /// Whether the lines were built; a built layout writes no lines (its objects are written
  /// as children), so a clone is not built twice.
  bool built() const { return built_; }

 private:
  void BuildScenery(const LayoutLine& line);
  void PlacePrefab(const LayoutLine& line);

  bool built_ = false;
};

namespace engine {

/// A layout line is read with the checked readers: a wrong key, kind or value is a
/// SerializationError naming it, so the level is refused whole.
template <>
struct FieldCodec<LayoutLine> {
  static void Read(const Json& v, LayoutLine& out, ReadContext& ctx);
  static Json Write(const LayoutLine& v, WriteContext& ctx);
};
template <>
struct FieldOpsOf<LayoutLine> {
  static const FieldOps& Get();
};

}  // namespace engine
