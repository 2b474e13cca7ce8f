#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace samples {

/// Engine sample: drives the gallery scene. Fills the ink bar, the clock, the progress
/// bar and the star in loops, draws the guarding stroke point by point as a finger would, counts
/// taps on the buttons bound to CountTap, fills the level grid from its tile template, lays out
/// every sprite of the atlases on the second page, and switches pages with TogglePage (or
/// by itself every pageSeconds until the first toggle).
class GalleryDemo final : public engine::Component {
 public:
  engine::Ref<engine::Image> inkFill;
  engine::Ref<engine::Image> clockFill;
  engine::Ref<engine::Text> clockText;
  engine::Ref<engine::Image> progressFill;
  engine::Ref<engine::Text> progressText;
  /// Fills from the bottom and empties again.
  engine::Ref<engine::Image> starFill;
  engine::Ref<engine::Text> tapText;
  /// The stroke and the ellipse arc it is drawn along (world units).
  engine::Ref<engine::LineRenderer> stroke;
  engine::Vector2 strokeCentre;
  engine::Vector2 strokeRadii{2.0f, 1.6f};
  /// Seconds the stroke takes to draw.
  float strokeTime = 2.0f;
  /// An inactive level tile to copy into tileGrid, and the looks of its states.
  engine::Ref<engine::GameObject> tileTemplate;
  engine::Ref<engine::Transform> tileGrid;
  int tiles = 20;
  int unlockedTiles = 4;
  std::shared_ptr<engine::Sprite> tileDone;
  std::shared_ptr<engine::Sprite> tileCurrent;
  std::shared_ptr<engine::Sprite> tileLocked;
  /// The two pages and the toggle's label.
  engine::Ref<engine::GameObject> levelPage;
  engine::Ref<engine::GameObject> spritePage;
  engine::Ref<engine::Text> toggleLabel;
  /// Seconds per page while nobody toggled; 0 stays on the first page.
  float pageSeconds = 0.0f;
  /// Atlases whose every sprite the sprite page shows, in cells copied from cellTemplate.
  std::vector<std::string> atlases;
  engine::Ref<engine::GameObject> cellTemplate;
  engine::Ref<engine::Transform> spriteGrid;
  engine::Ref<engine::Text> spriteCount;

  /// Bound to buttons in the scene.
  void CountTap();
  void TogglePage();

  void Start() override;
  void Update() override;

 private:
  void BuildTiles();
  void BuildSpriteSheet();
  void ShowPage(int page);

  std::vector<engine::Vector3> path_;
  int taps_ = 0;
  int page_ = 0;
  bool toggled_ = false;
};

/// Engine sample: plays sprites one after another on the SpriteRenderer or Image beside
/// it, looping after holding the last frame for holdSeconds.
class GalleryFlipbook final : public engine::Component {
 public:
  std::vector<std::shared_ptr<engine::Sprite>> frames;
  float framesPerSecond = 8.0f;
  float holdSeconds = 0.0f;

  void Update() override;
};

/// Engine sample: bobs its object up and down (and tilts it) like a hovering insect.
class GalleryHover final : public engine::Component {
 public:
  /// World units.
  float amplitude = 0.15f;
  /// Cycles per second.
  float frequency = 0.8f;
  /// Degrees of tilt at the top and bottom of the swing.
  float tilt = 6.0f;
  float phase = 0.0f;

  void Start() override;
  void Update() override;

 private:
  engine::Vector3 origin_;
};

}  // namespace samples
