/*
 * Times draw-list preparation for one fixed, busy scene, and separately the full cost of
 * preparing, rasterising and presenting it. BusyLevel's constructor assembles an engine with
 * input, render and UI systems, fills it with content, then runs three frames so that timing
 * starts warm. Both benchmarks build the level before their timed loop and repeat Prepare or Draw
 * on it, reusing the same list. RunFrame is not called inside those loops, so the figures leave
 * out engine updates and the clock stands still.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr int kSprites = 200;
constexpr int kStrokePoints = 500;
constexpr int kWidgets = 40;
constexpr int kTexts = 10;

std::shared_ptr<engine::Texture> Atlas() {
  const int size = 512;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    // The step of 4 shares no factor with 251, so red takes 251 different values before repeating.
    // A row is 2048 bytes and 2048 % 251 = 40, so each row's pattern starts 40 further on than the
    // row above.
    px[i] = static_cast<std::uint8_t>(i % 251);
    px[i + 1] = 180;
    px[i + 2] = 90;
    px[i + 3] = 255;
  }
  return std::make_shared<engine::Texture>(size, size, std::move(px));
}

// Creates a child of the given parent with both anchors on one point, so its size comes from the
// size argument and not from a span between anchors. Callers add their own component through the
// returned rect's gameObject().
engine::RectTransform& Widget(engine::Engine& e, engine::Transform& parent, Vector2 at,
                              Vector2 size) {
  engine::GameObject& o = e.CreateGameObject("Widget");
  o.transform().SetParent(&parent, false);
  auto& rt = o.AddComponent<engine::RectTransform>();
  rt.anchorMin = rt.anchorMax = {0.0f, 0.0f};
  rt.sizeDelta = size;
  rt.SetAnchoredPosition(at);
  return rt;
}

/// A level at its busiest: 200 sprites from one atlas, a drawn stroke of 500 points, a HUD
/// of 40 widgets (panels, fills, buttons) and 10 labels, on the software renderer.
class BusyLevel {
 public:
  BusyLevel() : engine_(std::make_unique<engine::ManualClock>()) {
    engine_.AddSystem<engine::InputSystem>();
    // The engine holds the system; this pointer is borrowed and must not be used after engine_ is
    // gone.
    render_ = &engine_.AddSystem<engine::RenderSystem>(engine_);
    engine_.AddSystem<engine::UiSystem>(engine_);
    render_->AttachDevice(engine::RenderDevice::CreateOffscreen(1080, 1920));
    engine::GameObject& camera = engine_.CreateGameObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<engine::Camera>().orthographicSize = 9.6f;
    AddSprites();
    AddStroke();
    AddHud();
    // First frames upload textures and draw the labels once, as a running level has.
    for (int i = 0; i < 3; ++i) {
      // The cast relies on the constructor having given the engine a ManualClock. Time moves only
      // through Advance, so each warm-up frame sees exactly 1/60 s whatever the machine's speed.
      static_cast<engine::ManualClock&>(engine_.clock()).Advance(1.0 / 60.0);
      engine_.RunFrame();
    }
  }

  // Fills list_ from the scene as it stands. Draw calls this first, so the software figure
  // includes the preparation cost as well.
  void Prepare() { render_->PrepareFrame(render_->CurrentLetterbox(), list_); }
  void Draw() {
    Prepare();
    render_->device()->Clear(render_->letterboxColor);
    render_->device()->Submit(list_);
    render_->device()->Present();
  }
  const engine::DrawList& list() const { return list_; }

 private:
  void AddSprites() {
    const auto atlas = Atlas();
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    for (int i = 0; i < 8; ++i) {
      // Eight 96x96 cells on a 128-pixel grid, four to a row: i = 5 gives x = 128, y = 128. They
      // all share one texture and differ only in their rectangle.
      sprites.push_back(std::make_shared<engine::Sprite>(
          atlas, engine::Rect{static_cast<float>(i % 4) * 128.0f,
                              static_cast<float>(i / 4) * 128.0f, 96.0f, 96.0f}));
    }
    for (int i = 0; i < kSprites; ++i) {
      engine::GameObject& o = engine_.CreateGameObject("Sprite");
      // A grid of 20 columns by 10 rows: i = 27 is column 7, row 1, placed at (-1.5, -6.4).
      o.transform().SetPosition({-5.0f + static_cast<float>(i % 20) * 0.5f,
                                 -8.0f + static_cast<float>(i / 20) * 1.6f, 0.0f});
      // Angles stay between -45 and 44 degrees: i = 6 gives 102 % 90 - 45 = -33.
      o.transform().SetRotation(static_cast<float>(i * 17 % 90) - 45.0f);
      auto& r = o.AddComponent<engine::SpriteRenderer>();
      r.sprite = sprites[static_cast<std::size_t>(i) % sprites.size()];
      // Orders cycle 0, 1, 2 in creation order, so creation order alone is not the sorted order.
      r.sortingOrder = i % 3;
      r.flipX = i % 2 == 0;
    }
  }

  void AddStroke() {
    engine::GameObject& o = engine_.CreateGameObject("Drawing0");
    auto& line = o.AddComponent<engine::LineRenderer>();
    line.startWidth = line.endWidth = 0.22f;
    line.startColor = line.endColor = {0.1f, 0.1f, 0.12f, 1.0f};
    // Above the sprites' highest order, which is 2.
    line.sortingOrder = 10;
    for (int i = 0; i < kStrokePoints; ++i) {
      const float t = static_cast<float>(i) * 0.1f;
      // t runs from 0 to 49.9, so x goes from -4.5 to about 4.48 while y swings between -2 and 2
      // for roughly five and a half waves.
      line.positions.push_back({-4.5f + t * 0.18f, 2.0f * std::sin(t * 0.7f), 0.0f});
    }
  }

  void AddHud() {
    engine::GameObject& canvas = engine_.CreateGameObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    // A second call builds a separate texture, so the HUD panels do not share the sprites' atlas.
    auto panelTexture = Atlas();
    auto panel = std::make_shared<engine::Sprite>(panelTexture, engine::Rect{0, 0, 64, 64},
                                                  Vector2{0.5f, 0.5f}, 100.0f,
                                                  engine::SpriteBorder{20, 20, 20, 20});
    for (int i = 0; i < kWidgets; ++i) {
      // Eight columns by five rows: i = 10 is column 2, row 1, at (320, 240). The 130 by 140
      // spacing exceeds the 120 by 110 size, so widgets do not overlap.
      auto& rt = Widget(
          engine_, canvas.transform(),
          {60.0f + static_cast<float>(i % 8) * 130.0f, 100.0f + static_cast<float>(i / 8) * 140.0f},
          {120.0f, 110.0f});
      auto& image = rt.gameObject().AddComponent<engine::Image>();
      image.sprite = panel;
      // Multiples of 3 give 14 sliced and 26 filled images. The fill method and button choices use
      // their own moduli, so the kinds mix: widget 0 is sliced with a button, widget 1 is a radial
      // fill without one.
      image.type = i % 3 == 0 ? engine::ImageType::Sliced : engine::ImageType::Filled;
      image.fillMethod =
          i % 2 == 0 ? engine::FillMethod::Horizontal : engine::FillMethod::Radial360;
      image.fillAmount = 0.6f;
      if (i % 4 == 0) {
        rt.gameObject().AddComponent<engine::Button>();
      }
    }
    for (int i = 0; i < kTexts; ++i) {
      // Rows step down by 60, the same as their height, from 1850 to 1310, so labels touch without
      // overlapping.
      auto& rt = Widget(engine_, canvas.transform(), {540.0f, 1850.0f - i * 60.0f}, {900, 60});
      auto& text = rt.gameObject().AddComponent<engine::Text>();
      text.text = "LEVEL " + std::to_string(i + 1) + "  coins 1250";
      text.fontSize = 44;
      text.outline = i % 2 == 0;
    }
  }

  engine::Engine engine_;
  engine::RenderSystem* render_ = nullptr;
  engine::DrawList list_;
};

void BM_PrepareBusyLevelFrame(benchmark::State& state) {
  BusyLevel level;
  for (auto _ : state) {
    level.Prepare();
    // Keeps the compiler from treating the prepared commands as an unused result.
    benchmark::DoNotOptimize(level.list().commands().data());
  }
  // Read once after the loop, these describe the last prepared list; the scene does not change
  // between iterations.
  state.counters["triangles"] = level.list().triangleCount();
  state.counters["commands"] = static_cast<double>(level.list().commands().size());
  state.SetLabel("figure:frame prepare busy level:ms");
}
BENCHMARK(BM_PrepareBusyLevelFrame)->Unit(benchmark::kMillisecond);

// For reference: the same frame also rasterised by SDL's software renderer at the full
// design resolution (the fallback when no accelerated renderer exists).
void BM_DrawBusyLevelFrameSoftware(benchmark::State& state) {
  BusyLevel level;
  for (auto _ : state) {
    level.Draw();
  }
  state.SetLabel("figure:frame draw busy level software 1080x1920:ms");
}
BENCHMARK(BM_DrawBusyLevelFrameSoftware)->Unit(benchmark::kMillisecond);

}  // namespace
