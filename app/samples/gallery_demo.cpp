/*
 * Animates a sample scene from the engine clock: looping bars, a stroke that draws itself, two
 * generated grids, a flipbook and a hovering motion. Start builds everything that stays fixed,
 * namely the stroke's points, the level tiles and the sprite cells, and then shows the first page.
 * Update computes each looping value afresh from the current time instead of adding up frame
 * steps, so a slow frame causes no drift. Scene references are tested before use, so a scene may
 * leave parts of the gallery out. The page and the tap count are the state that button methods
 * change between frames.
 */
#include "app/samples/gallery_demo.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/prefab.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/ui_event.h"

namespace samples {
namespace {

constexpr float kPi = 3.14159265358979f;
// Length of one clock turn; Update also scales the countdown text by it, so fill and digits stay
// together.
constexpr float kClockSeconds = 5.0f;
constexpr float kInkSeconds = 6.0f;
// Spacing of stroke points in world units, as a finger would leave them.
constexpr float kPointSpacing = 0.1f;

// Position of t within its period as a share from 0 towards 1: t = 7 with period 5 gives 0.4. The
// remainder is taken in double, so a long running time loses no precision before it is narrowed to
// float.
float Fraction(double t, float period) {
  return static_cast<float>(std::fmod(t, static_cast<double>(period)) / period);
}

}  // namespace

// Ties each public member to the name it is registered under. A member missing from this list is
// not registered as a field of the component.
DG_REGISTER_COMPONENT(GalleryDemo, "GalleryDemo") {
  type.Field("inkFill", &GalleryDemo::inkFill)
      .Field("clockFill", &GalleryDemo::clockFill)
      .Field("clockText", &GalleryDemo::clockText)
      .Field("progressFill", &GalleryDemo::progressFill)
      .Field("progressText", &GalleryDemo::progressText)
      .Field("starFill", &GalleryDemo::starFill)
      .Field("tapText", &GalleryDemo::tapText)
      .Field("stroke", &GalleryDemo::stroke)
      .Field("strokeCentre", &GalleryDemo::strokeCentre)
      .Field("strokeRadii", &GalleryDemo::strokeRadii)
      .Field("strokeTime", &GalleryDemo::strokeTime)
      .Field("tileTemplate", &GalleryDemo::tileTemplate)
      .Field("tileGrid", &GalleryDemo::tileGrid)
      .Field("tiles", &GalleryDemo::tiles)
      .Field("unlockedTiles", &GalleryDemo::unlockedTiles)
      .Field("tileDone", &GalleryDemo::tileDone)
      .Field("tileCurrent", &GalleryDemo::tileCurrent)
      .Field("tileLocked", &GalleryDemo::tileLocked)
      .Field("levelPage", &GalleryDemo::levelPage)
      .Field("spritePage", &GalleryDemo::spritePage)
      .Field("toggleLabel", &GalleryDemo::toggleLabel)
      .Field("pageSeconds", &GalleryDemo::pageSeconds)
      .Field("atlases", &GalleryDemo::atlases)
      .Field("cellTemplate", &GalleryDemo::cellTemplate)
      .Field("spriteGrid", &GalleryDemo::spriteGrid)
      .Field("spriteCount", &GalleryDemo::spriteCount);
}
DG_REGISTER_UI_METHOD(GalleryDemo, CountTap);
DG_REGISTER_UI_METHOD(GalleryDemo, TogglePage);

DG_REGISTER_COMPONENT(GalleryFlipbook, "GalleryFlipbook") {
  type.Field("frames", &GalleryFlipbook::frames)
      .Field("framesPerSecond", &GalleryFlipbook::framesPerSecond)
      .Field("holdSeconds", &GalleryFlipbook::holdSeconds);
}

DG_REGISTER_COMPONENT(GalleryHover, "GalleryHover") {
  type.Field("amplitude", &GalleryHover::amplitude)
      .Field("frequency", &GalleryHover::frequency)
      .Field("tilt", &GalleryHover::tilt)
      .Field("phase", &GalleryHover::phase);
}

// The angle step is the spacing divided by the larger radius, which keeps neighbouring points
// about kPointSpacing apart or closer. With radii 2.0 and 1.6 the step is 0.05, giving 63 points
// between 0 and pi. The path must be complete before Update draws from it.
void GalleryDemo::Start() {
  // Half an ellipse over the dogs with a slight wobble, sampled like a drawn stroke.
  for (float s = 0.0f; s <= kPi; s += kPointSpacing / std::max(strokeRadii.x, strokeRadii.y)) {
    // Changes the height by at most 3 percent and leaves x alone. Using kPi - s below makes the
    // stroke run from the left end over the top to the right.
    const float wobble = 1.0f + 0.03f * std::sin(s * 9.0f);
    path_.push_back({strokeCentre.x + strokeRadii.x * std::cos(kPi - s),
                     strokeCentre.y + strokeRadii.y * wobble * std::sin(kPi - s), 0.0f});
  }
  BuildTiles();
  BuildSpriteSheet();
  ShowPage(0);
}

void GalleryDemo::BuildTiles() {
  engine::GameObject* tile = tileTemplate.Get();
  // Without a template or a grid the level page simply gets no tiles; the rest of the gallery
  // still runs.
  if (tile == nullptr || !tileGrid) {
    return;
  }
  for (int i = 0; i < tiles; ++i) {
    engine::GameObject& copy = engine::Instantiate(*tile, tileGrid.Get());
    copy.SetName(fmt::format("Tile{}", i + 1));
    copy.SetActive(true);
    // With 20 tiles and 4 unlocked, tiles 1 to 3 are done, tile 4 is current and 5 to 20 are
    // locked. With 0 unlocked every tile is locked and none is current.
    const bool locked = i >= unlockedTiles;
    const bool current = i == unlockedTiles - 1;
    if (auto* image = copy.GetComponent<engine::Image>()) {
      image->sprite = locked ? tileLocked : (current ? tileCurrent : tileDone);
    }
    if (auto* label = copy.GetComponentInChildren<engine::Text>(true)) {
      label->text = locked ? "" : fmt::format("{}", i + 1);
    }
    // The lock is an optional child of the template, found by name; it shows on locked tiles,
    // where the number is left blank.
    if (engine::Transform* lock = copy.transform().Find("Lock")) {
      lock->gameObject().SetActive(locked);
    }
  }
}

// Makes one cell per sprite name, in the order of the atlas list. An atlas that fails to load is
// skipped and the others still appear.
void GalleryDemo::BuildSpriteSheet() {
  engine::GameObject* cell = cellTemplate.Get();
  if (cell == nullptr || !spriteGrid) {
    return;
  }
  // Counts the cells made across all atlases, for the caption below.
  int count = 0;
  for (const std::string& path : atlases) {
    const auto atlas = engine::CurrentAssets().Load<engine::SpriteAtlas>(path);
    if (!atlas) {
      continue;  // the asset database logged why
    }
    for (const std::string& name : atlas->names()) {
      engine::GameObject& copy = engine::Instantiate(*cell, spriteGrid.Get());
      copy.SetName(name);
      copy.SetActive(true);
      // The page may be hidden while it is built: look among inactive objects too.
      if (auto* image = copy.GetComponentInChildren<engine::Image>(true)) {
        image->sprite = atlas->GetSprite(name);
      }
      ++count;
    }
  }
  if (spriteCount) {
    spriteCount->text = fmt::format("Every sprite: {} from {} atlases", count, atlases.size());
  }
}

// The one place where page_ changes, so the flag, the visible page and the label stay in step. The
// label names the page a toggle would lead to, not the one on show.
void GalleryDemo::ShowPage(int page) {
  page_ = page;
  if (levelPage) {
    levelPage->SetActive(page == 0);
  }
  if (spritePage) {
    spritePage->SetActive(page == 1);
  }
  if (toggleLabel) {
    toggleLabel->text = page == 0 ? "SPRITES" : "LEVEL";
  }
}

// Setting toggled_ ends the automatic page changes in Update for good, as nothing clears it again.
// 1 - page_ swaps 0 and 1.
void GalleryDemo::TogglePage() {
  toggled_ = true;
  ShowPage(1 - page_);
}

void GalleryDemo::CountTap() {
  ++taps_;
  if (tapText) {
    tapText->text = fmt::format("Taps: {}", taps_);
  }
}

void GalleryDemo::Update() {
  const double t = engine::Time::time();
  // Handled ahead of the automatic change, so a key press in this frame already blocks it.
  if (engine::Input::GetKeyDown(engine::Key::Space)) {
    TogglePage();
  }
  // The test for a positive time also keeps the division below away from zero. With 3 seconds a
  // page, t = 7 gives 2 % 2 = 0, the first page; ShowPage runs only when the due page differs.
  if (!toggled_ && pageSeconds > 0.0f) {
    const int due = static_cast<int>(t / pageSeconds) % 2;
    if (due != page_) {
      ShowPage(due);
    }
  }
  if (inkFill) {
    inkFill->fillAmount = 1.0f - Fraction(t, kInkSeconds);
  }
  if (clockFill) {
    // At t = 1.5 the share is 0.3, so the fill is 0.7 and the text is 3.5 rounded up, 4. Rounding
    // up shows 5 during the first second instead of 4.
    const float f = Fraction(t, kClockSeconds);
    clockFill->fillAmount = 1.0f - f;
    if (clockText) {
      clockText->text = fmt::format("{}", static_cast<int>(std::ceil(kClockSeconds * (1.0f - f))));
    }
  }
  if (progressFill) {
    // Eleven steps of 0.8 seconds, 0 to 10, so the full bar gets a step of its own before the
    // restart. At t = 4.5 the step is 5, the fill 0.5 and the text "5/10".
    const int won = static_cast<int>(t / 0.8) % 11;
    progressFill->fillAmount = static_cast<float>(won) / 10.0f;
    if (progressText) {
      progressText->text = fmt::format("{}/10", won);
    }
  }
  if (starFill) {
    // Starts empty at time 0 and swings smoothly to full and back in about 4.8 seconds.
    starFill->fillAmount = 0.5f - 0.5f * std::cos(static_cast<float>(t) * 1.3f);
  }
  if (stroke && !path_.empty()) {
    // Draw, hold, start again.
    const float cycle = strokeTime + 1.5f;
    // Fraction times cycle is the seconds since this cycle began; the cap at 1 keeps the full
    // stroke during the 1.5 second hold. With strokeTime 2, one second in gives 0.5, so 31 of 63
    // points.
    const float drawn = std::min(1.0f, Fraction(t, cycle) * cycle / strokeTime);
    // Keeps at least one point, even at the very start of a cycle.
    const int count = std::max(1, static_cast<int>(drawn * static_cast<float>(path_.size())));
    stroke->SetPositionCount(count);
    for (int i = 0; i < count; ++i) {
      stroke->SetPosition(i, path_[static_cast<std::size_t>(i)]);
    }
  }
}

// Reads the shared clock and keeps no state, so flipbooks with equal settings run in step. An
// empty list or a rate of 0 or less leaves the picture as it is.
void GalleryFlipbook::Update() {
  if (frames.empty() || framesPerSecond <= 0.0f) {
    return;
  }
  const float playing = static_cast<float>(frames.size()) / framesPerSecond;
  const float t = std::fmod(static_cast<float>(engine::Time::time()), playing + holdSeconds);
  // The cap is what holds the last frame. Four frames at 8 a second with a 1 second hold loop
  // every 1.5 seconds; at 1.2 seconds the raw index 9 becomes 3.
  const std::size_t index =
      std::min(frames.size() - 1, static_cast<std::size_t>(t * framesPerSecond));
  if (auto* renderer = GetComponent<engine::SpriteRenderer>()) {
    renderer->sprite = frames[index];
  }
  if (auto* image = GetComponent<engine::Image>()) {
    image->sprite = frames[index];
  }
}

// Remembers the resting place, because Update sets the position from it each frame; offsets added
// to the current position would pile up.
void GalleryHover::Start() {
  origin_ = transform().localPosition();
}

void GalleryHover::Update() {
  // Turns cycles per second into radians, so phase is in radians too; different phases keep
  // several objects from moving together.
  const float t = static_cast<float>(engine::Time::time()) * frequency * 2.0f * kPi + phase;
  transform().SetLocalPosition(origin_ + engine::Vector3{0.0f, amplitude * std::sin(t), 0.0f});
  // Cosine runs a quarter cycle apart from the sine above, so the tilt peaks as the object passes
  // its resting height.
  transform().SetLocalRotation(tilt * std::cos(t));
}

}  // namespace samples
