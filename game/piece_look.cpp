#include "game/piece_look.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/polygon_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/asset_database.h"

namespace {

/// One material's look: a fill that repeats inside the outline, a soft outline in a deeper
/// shade of the fill, and optionally a strip along the top (grass, snow).
struct TexturedLook {
  std::string_view material;
  const char* fill;
  const char* edge;  // nullptr: no strip along the top
  engine::Color outline;
  /// The plain fill when the art is missing (a build without its atlases).
  engine::Color flat;
};

constexpr const char* kAtlas = "art/level.json#";
constexpr float kOutlineWidth = 0.07f;
constexpr float kTargetEdgeWidth = 0.05f;
const engine::Color kTargetFill{1.0f, 0.85f, 0.3f, 0.45f};
const engine::Color kTargetEdge{0.85f, 0.2f, 0.2f, 1.0f};
// The edge strips' edge line lies this far below their top, of a strip this high.
constexpr float kEdgeRise = 0.12f;
constexpr float kEdgeStripHeight = 0.56f;
// A strip never hangs further down than this part of the piece's height.
constexpr float kEdgeShareOfHeight = 0.75f;

const std::array<TexturedLook, 4> kLooks = {{
    {"grass", "fill/earth", "edge/grass", {0.42f, 0.27f, 0.14f, 1.0f}, {0.45f, 0.75f, 0.3f, 1.0f}},
    {"stone", "fill/stone", nullptr, {0.36f, 0.38f, 0.46f, 1.0f}, {0.62f, 0.62f, 0.66f, 1.0f}},
    {"wood", "fill/wood", nullptr, {0.5f, 0.28f, 0.1f, 1.0f}, {0.95f, 0.8f, 0.3f, 1.0f}},
    {"ice", "fill/ice", "edge/snow", {0.3f, 0.55f, 0.75f, 1.0f}, {0.72f, 0.9f, 1.0f, 1.0f}},
}};

// Decorations stand on wide grassy blocks, one for every so much of the top, behind the
// block's own grass so their feet sink into it.
constexpr const char* kDecorations[] = {"deco/tuft", "deco/flower_red", "deco/rock",
                                        "deco/flower_blue", "deco/mushroom"};
constexpr float kDecorationSpacing = 2.6f;
constexpr float kMinDecoratedWidth = 3.0f;
constexpr int kMaxDecorations = 4;
constexpr float kDecorationScale = 0.8f;
constexpr int kDecorationOrder = -1;
// How far a decoration's bottom sits above the top edge: its foot in the grass blades.
constexpr float kDecorationLift = 0.04f;

const TexturedLook& LookOf(std::string_view material) {
  for (const TexturedLook& look : kLooks) {
    if (look.material == material) {
      return look;
    }
  }
  return kLooks.front();  // the layout refuses unknown materials; grass is a safe look
}

std::shared_ptr<engine::Sprite> LevelSprite(const char* name) {
  return engine::CurrentAssets().Load<engine::Sprite>(std::string(kAtlas) + name);
}

float HeightOf(const PieceShape& shape) {
  if (shape.points.empty()) {
    return 0.0f;
  }
  const auto [low, high] =
      std::minmax_element(shape.points.begin(), shape.points.end(),
                          [](engine::Vector2 a, engine::Vector2 b) { return a.y < b.y; });
  return high->y - low->y;
}

/// A number in [0, 1) from the piece's place, so every build decorates a level alike.
float Scatter(engine::Vector2 at, int i) {
  const float v =
      std::sin(at.x * 12.9898f + at.y * 78.233f + static_cast<float>(i) * 37.719f) * 43758.5453f;
  return v - std::floor(v);
}

void AddDecorations(engine::GameObject& object, const PieceShape& shape) {
  if (shape.kind != PieceKind::kBlock || !shape.IsRectangle() ||
      shape.size.x < kMinDecoratedWidth) {
    return;
  }
  const engine::Vector3 p = object.transform().position();
  const engine::Vector2 at{p.x, p.y};
  const int count = std::min(kMaxDecorations, static_cast<int>(shape.size.x / kDecorationSpacing));
  const float slot = shape.size.x / static_cast<float>(count);
  for (int i = 0; i < count; ++i) {
    const auto sprite = LevelSprite(kDecorations[static_cast<std::size_t>(
        Scatter(at, i) * static_cast<float>(std::size(kDecorations)))]);
    if (!sprite) {
      continue;
    }
    const float scale = kDecorationScale * (0.85f + 0.3f * Scatter(at, i + 7));
    // Somewhere in the middle of its slot, standing on the top edge.
    const float x =
        -shape.size.x * 0.5f + slot * (static_cast<float>(i) + 0.25f + 0.5f * Scatter(at, i + 3));
    const float y = shape.size.y * 0.5f + sprite->worldSize().y * scale * 0.5f + kDecorationLift;
    engine::GameObject& decoration = object.engine().CreateGameObject("Decoration");
    decoration.transform().SetParent(&object.transform(), false);
    decoration.transform().SetLocalPosition({x, y, 0.0f});
    decoration.transform().SetLocalScale({scale, scale, 1.0f});
    auto& renderer = decoration.AddComponent<engine::SpriteRenderer>();
    renderer.sprite = sprite;
    renderer.sortingOrder = kDecorationOrder;
  }
}

}  // namespace

void AddPieceLook(engine::GameObject& object, const PieceShape& shape, std::string_view material) {
  auto& renderer = object.AddComponent<engine::PolygonRenderer>();
  renderer.points = shape.points;
  renderer.outline = true;
  if (shape.kind == PieceKind::kTarget) {
    renderer.color = kTargetFill;
    renderer.outlineColor = kTargetEdge;
    renderer.outlineWidth = kTargetEdgeWidth;
    return;
  }
  const TexturedLook& look = LookOf(material);
  renderer.sprite = LevelSprite(look.fill);
  renderer.color = renderer.sprite ? engine::Color::White() : look.flat;
  renderer.outlineColor = look.outline;
  renderer.outlineWidth = kOutlineWidth;
  if (look.edge != nullptr) {
    renderer.edgeSprite = LevelSprite(look.edge);
    // Thin ledges get a thinner strip, so it never hangs out below them.
    const float height = std::min(kEdgeStripHeight, HeightOf(shape) * kEdgeShareOfHeight);
    renderer.edgeHeight = height;
    renderer.edgeRise = kEdgeRise * height / kEdgeStripHeight;
  }
  if (material == "grass") {
    AddDecorations(object, shape);
  }
}
