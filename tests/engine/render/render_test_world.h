#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/asset_database.h"

namespace engine::test {

inline const Color32 kRed{255, 0, 0, 255};
inline const Color32 kGreen{0, 255, 0, 255};
inline const Color32 kBlue{0, 0, 255, 255};

/// A plain square sprite of one colour, 100 texels (one world unit) a side.
inline std::shared_ptr<Sprite> Square(Color32 c, int texels = 100) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(texels) * texels * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = c.r;
    px[i + 1] = c.g;
    px[i + 2] = c.b;
    px[i + 3] = c.a;
  }
  return Sprite::FromTexture(std::make_shared<Texture>(texels, texels, std::move(px)));
}

/// An engine on a manual clock (frames of exactly 1/60 s) with the input and render
/// systems, drawing on an offscreen software device of a small output size, so tests read
/// back real pixels. Runs without any video driver.
class RenderTestWorld {
 public:
  explicit RenderTestWorld(int outputWidth = 270, int outputHeight = 480) {
    auto clock = std::make_unique<ManualClock>();
    clock_ = clock.get();
    engine_ = std::make_unique<Engine>(std::move(clock));
    engine::Assets(*engine_).SetRoot(DG_ASSET_DIR);
    input_ = &engine_->AddSystem<InputSystem>();
    render_ = &engine_->AddSystem<RenderSystem>(*engine_);
    if (outputWidth > 0) {
      render_->AttachDevice(RenderDevice::CreateOffscreen(outputWidth, outputHeight));
    }
  }

  Engine& engine() { return *engine_; }
  InputSystem& input() { return *input_; }
  RenderSystem& render() { return *render_; }

  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
      clock_->Advance(1.0 / 60.0);
      engine_->RunFrame();
    }
  }

  /// A main camera at the origin showing 19.2 world units of height (100 design pixels a unit).
  Camera& AddCamera(Color background = {0.0f, 0.0f, 1.0f, 1.0f}) {
    GameObject& o = engine_->CreateGameObject("Main Camera");
    o.SetTag("MainCamera");
    o.transform().SetPosition({0.0f, 0.0f, -10.0f});
    Camera& camera = o.AddComponent<Camera>();
    camera.orthographicSize = 9.6f;
    camera.backgroundColor = background;
    return camera;
  }

  /// The pixel drawn last at an output point (origin top left).
  Color32 Pixel(int x, int y) {
    RenderDevice* device = render_->device();
    std::vector<std::uint8_t> rgba;
    if (device == nullptr || !device->ReadPixels(rgba)) {
      ADD_FAILURE() << "no pixels to read";
      return {};
    }
    const std::size_t at = (static_cast<std::size_t>(y) * device->outputWidth() + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
  }
  /// The pixel at a design point (origin bottom left), through the letterbox.
  Color32 DesignPixel(Vector2 design) {
    const Vector2 out = render_->CurrentLetterbox().DesignToOutput(design);
    return Pixel(static_cast<int>(out.x), static_cast<int>(out.y));
  }

 private:
  ManualClock* clock_ = nullptr;
  std::unique_ptr<Engine> engine_;
  InputSystem* input_ = nullptr;
  RenderSystem* render_ = nullptr;
};

/// Whether two colours are within a few steps per channel (edges are anti-aliased).
inline bool Near(Color32 a, Color32 b) {
  constexpr int kTolerance = 8;
  auto close = [](int x, int y) { return std::abs(x - y) <= kTolerance; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

inline std::ostream& operator<<(std::ostream& out, Color32 c) {
  return out << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a)
             << ")";
}

}  // namespace engine::test
