/*
 * Dresses a piece of scenery with one outlined polygon that follows the shape's points. Solid
 * pieces take their fill and edge colours from a table keyed by material name, while a target band
 * uses fixed colours and a thinner edge.
 */
#include "game/piece_look.h"

#include <array>

#include "engine/core/game_object.h"
#include "engine/render/polygon_renderer.h"

namespace {

struct FlatLook {
  std::string_view material;
  engine::Color fill;
  engine::Color edge;
};

constexpr float kEdgeWidth = 0.06f;
constexpr float kTargetEdgeWidth = 0.05f;
// The alpha of 0.45 keeps the band see-through, while its edge is opaque.
const engine::Color kTargetFill{1.0f, 0.85f, 0.3f, 0.45f};
const engine::Color kTargetEdge{0.85f, 0.2f, 0.2f, 1.0f};

const std::array<FlatLook, 4> kLooks = {{
    {"grass", {0.45f, 0.75f, 0.3f, 1.0f}, {0.15f, 0.3f, 0.1f, 1.0f}},
    {"stone", {0.62f, 0.62f, 0.66f, 1.0f}, {0.3f, 0.3f, 0.35f, 1.0f}},
    {"wood", {0.95f, 0.8f, 0.3f, 1.0f}, {0.45f, 0.3f, 0.1f, 1.0f}},
    {"ice", {0.72f, 0.9f, 1.0f, 1.0f}, {0.3f, 0.5f, 0.7f, 1.0f}},
}};

const FlatLook& LookOf(std::string_view material) {
  for (const FlatLook& look : kLooks) {
    if (look.material == material) {
      return look;
    }
  }
  return kLooks.front();  // the layout refuses unknown materials; grass is a safe look
}

}  // namespace

void AddPieceLook(engine::GameObject& object, const PieceShape& shape, std::string_view material) {
  auto& renderer = object.AddComponent<engine::PolygonRenderer>();
  renderer.points = shape.points;
  renderer.outline = true;
  // The kind is tested before the material because a band's material is empty, and LookOf would
  // answer that with grass.
  if (shape.kind == PieceKind::kTarget) {
    renderer.color = kTargetFill;
    renderer.outlineColor = kTargetEdge;
    renderer.outlineWidth = kTargetEdgeWidth;
    return;
  }
  const FlatLook& look = LookOf(material);
  renderer.color = look.fill;
  renderer.outlineColor = look.edge;
  renderer.outlineWidth = kEdgeWidth;
}
