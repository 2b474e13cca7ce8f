#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/level.h"
#include "game/level_layout.h"
#include "game/tags.h"
#include "sdk/ads/ad_screen.h"
#include "ui/ui_manager.h"

namespace game_test {

/// A part of the screen that hides what lies under it, in world units.
struct Cover {
  std::string name;
  engine::Rect area;
};

/// A piece of a level as it shows: its pictures and its solid outline together.
struct ShownPiece {
  std::string name;
  engine::Rect bounds;
  /// A hazard strip (lava, water, spikes): it may run under the screen's edges as long as
  /// its surface shows.
  bool strip = false;
};

inline engine::Rect Union(engine::Rect a, engine::Rect b) {
  const float left = std::min(a.x, b.x), bottom = std::min(a.y, b.y);
  const float right = std::max(a.x + a.width, b.x + b.width);
  const float top = std::max(a.y + a.height, b.y + b.height);
  return {left, bottom, right - left, top - bottom};
}

/// Whether the two boxes share more than a sliver of the given width.
inline bool Overlap(engine::Rect a, engine::Rect b, float slack) {
  return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width &&
         a.y + slack < b.y + b.height && b.y + slack < a.y + a.height;
}

/// A rectangle of design pixels (origin bottom left) through the main camera.
inline engine::Rect ScreenToWorld(const engine::Camera& camera, engine::Rect screen) {
  const engine::Vector3 a = camera.ScreenToWorldPoint({screen.x, screen.y, 0.0f});
  const engine::Vector3 b =
      camera.ScreenToWorldPoint({screen.x + screen.width, screen.y + screen.height, 0.0f});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

/// What hides the level now: the banner strip along the bottom of the screen (it may show at
/// any moment) and every button of the HUD's canvas that is shown.
inline std::vector<Cover> CoveredAreas() {
  std::vector<Cover> covers;
  const engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) {
    return covers;
  }
  const engine::Rect banner{0.0f, 0.0f, static_cast<float>(engine::ScreenState::kDesignWidth),
                            sdk::BannerView::kHeight};
  covers.push_back({"the banner", ScreenToWorld(*camera, banner)});
  const UIManager* hud = UIManager::Instance.Get();
  const engine::RectTransform* ink =
      hud != nullptr && hud->inkAmont ? hud->inkAmont->rectTransform() : nullptr;
  const engine::Canvas* canvas = ink != nullptr ? ink->canvas() : nullptr;
  if (canvas == nullptr) {
    return covers;
  }
  for (const engine::Button* button :
       canvas->gameObject().GetComponentsInChildren<engine::Button>()) {
    if (auto* rect = button->gameObject().GetComponent<engine::RectTransform>()) {
      rect->ForceLayout();  // the UI lays out when it draws, which tests may not do
      covers.push_back({button->gameObject().name(), ScreenToWorld(*camera, rect->screenRect())});
    }
  }
  return covers;
}

/// The box around a sprite's box turned with its object about the object's position.
inline engine::Rect Turned(engine::Rect box, const engine::Transform& transform) {
  const float degrees = transform.rotation();
  if (degrees == 0.0f) {
    return box;
  }
  const engine::Vector2 centre = transform.position();
  std::optional<engine::Rect> out;
  for (const engine::Vector2 corner :
       {engine::Vector2{box.x, box.y}, engine::Vector2{box.x + box.width, box.y},
        engine::Vector2{box.x, box.y + box.height},
        engine::Vector2{box.x + box.width, box.y + box.height}}) {
    const engine::Vector2 p = centre + engine::Rotate(corner - centre, degrees);
    out =
        out ? Union(*out, engine::Rect{p.x, p.y, 0.0f, 0.0f}) : engine::Rect{p.x, p.y, 0.0f, 0.0f};
  }
  return *out;
}

/// The box an object shows: its pictures and its solid outline with those of its children;
/// empty when it shows nothing.
inline std::optional<engine::Rect> ShownBounds(const engine::GameObject& object) {
  std::optional<engine::Rect> box;
  const auto add = [&box](engine::Rect r) { box = box ? Union(*box, r) : r; };
  for (const engine::SpriteRenderer* sprite :
       object.GetComponentsInChildren<engine::SpriteRenderer>()) {
    if (sprite->sprite && sprite->enabled()) {
      add(Turned(sprite->bounds(), sprite->transform()));
    }
  }
  for (const engine::Collider2D* collider : object.GetComponentsInChildren<engine::Collider2D>()) {
    if (collider->shapeCount() > 0) {
      add(collider->bounds());
    }
  }
  return box;
}

inline bool IsHazardStrip(const engine::GameObject& object) {
  for (const char* tag : {Tags::Lava, Tags::Water, Tags::Spike}) {
    if (object.CompareTag(tag)) {
      return true;
    }
  }
  return false;
}

/// The pieces of a level the player must see: every piece but solid scenery (which may run
/// under the screen's edges like the ground does), each with what it shows.
inline std::vector<ShownPiece> PiecesToShow(const Level& level) {
  std::vector<ShownPiece> shown;
  const engine::GameObject& root = level.gameObject();
  const auto* layout = root.GetComponent<LevelLayout>();
  if (layout == nullptr) {
    return shown;
  }
  const std::vector<engine::Transform*>& children = root.transform().children();
  const std::size_t count = std::min(children.size(), layout->pieces.size());
  for (std::size_t i = 0; i < count; ++i) {
    const LayoutLine& line = layout->pieces[i];
    if (line.IsScenery() && line.shape.kind != PieceKind::kTarget) {
      continue;
    }
    const engine::GameObject& object = children[i]->gameObject();
    const std::optional<engine::Rect> bounds = ShownBounds(object);
    if (!bounds) {
      continue;
    }
    bool strip = false;
    for (const engine::Transform* part : object.transform().children()) {
      strip = strip || IsHazardStrip(part->gameObject());
    }
    shown.push_back({line.name, *bounds, strip});
  }
  return shown;
}

/// Why the piece does not show as the player needs it: empty when it does. A piece shows
/// whole, clear of every cover; a hazard strip shows its surface (the band along its top
/// edge) over at least half its width.
inline std::string HiddenBy(const ShownPiece& piece, const std::vector<Cover>& covers) {
  // Boxes that touch by this much are apart: the physics skin, rounding.
  constexpr float kSlack = 0.05f;
  constexpr float kSurfaceDepth = 0.3f;
  constexpr float kSurfaceShown = 0.5f;
  constexpr int kSamples = 40;
  const engine::Rect& b = piece.bounds;
  if (!piece.strip) {
    for (const Cover& cover : covers) {
      if (Overlap(b, cover.area, kSlack)) {
        return "under " + cover.name;
      }
    }
    return {};
  }
  const auto covered = [&covers](engine::Vector2 p) {
    return std::any_of(covers.begin(), covers.end(),
                       [p](const Cover& c) { return c.area.Contains(p); });
  };
  const float top = b.y + b.height - kSlack;
  int shown = 0;
  for (int i = 0; i < kSamples; ++i) {
    const float x = b.x + b.width * (static_cast<float>(i) + 0.5f) / kSamples;
    if (!covered({x, top}) && !covered({x, top - kSurfaceDepth})) {
      ++shown;
    }
  }
  if (static_cast<float>(shown) >= kSurfaceShown * kSamples) {
    return {};
  }
  std::string by;
  for (const Cover& cover : covers) {
    if (Overlap(b, cover.area, kSlack)) {
      by += (by.empty() ? "" : ", ") + cover.name;
    }
  }
  return "its surface is hidden under " + by;
}

}  // namespace game_test
