#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/letterbox.h"
#include "engine/render/render_device.h"

namespace engine {

class Camera;
class Engine;
class Renderer;
class RenderTexture;
class ScreenOverlay;
class Texture;

/// Draws each frame in OnRender: the design area filled with the main camera's background,
/// the world's renderers through Camera::main(), then the screen overlays (UI) on top, all
/// letterboxed into the device's output. Without a device (headless) it draws nothing.
class RenderSystem final : public EngineSystem {
 public:
  /// Starts without a device: nothing is drawn until AttachDevice.
  explicit RenderSystem(Engine& engine);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  /// Colour of the bars beside or above the design area.
  Color letterboxColor{0.11f, 0.13f, 0.19f, 1.0f};

  /// Starts drawing on a device (a window's or an offscreen one); replaces any earlier one.
  void AttachDevice(std::unique_ptr<RenderDevice> device);
  /// Stops drawing and hands the device back.
  std::unique_ptr<RenderDevice> DetachDevice();
  /// The device drawn on, or nullptr (headless).
  RenderDevice* device() const { return device_.get(); }
  /// The design area's placement on the device's output (identity without a device).
  Letterbox CurrentLetterbox() const;

  /// Renderers register while enabled (Renderer does this itself).
  void Register(Renderer& renderer);
  void Unregister(Renderer& renderer);
  /// Overlays stay registered until removed; the caller keeps them alive.
  void AddOverlay(ScreenOverlay& overlay);
  void RemoveOverlay(ScreenOverlay& overlay);

  /// Builds a frame's commands for an output placed by the letterbox.
  void PrepareFrame(const Letterbox& letterbox, DrawList& list);
  /// Draws the world as one camera sees it into a texture, letterboxed (thumbnails).
  /// False with an error log without a device.
  bool RenderCamera(const Camera& camera, RenderTexture& target);
  /// Draws a texture stretched over the whole of a render texture (video frames). False
  /// without a device (headless), with an error log when the device refuses.
  bool CopyToTarget(const Texture& source, RenderTexture& target);
  /// Draws the current frame at the design resolution and writes it as PNG. Works on any
  /// device; false with an error log without one.
  bool SaveScreenshot(const std::string& path);

  /// Frames drawn on a device so far.
  long long framesDrawn() const { return framesDrawn_; }
  /// Renderers handed the last prepared world (each culls itself against the view).
  int renderersDrawn() const { return renderersDrawn_; }

  void OnRender() override;

 private:
  void DrawWorld(const Camera& camera, const Letterbox& letterbox, DrawList& list);
  bool DrawToTarget(RenderTexture& target, const DrawList& list);

  Engine& engine_;
  std::unique_ptr<RenderDevice> device_;
  std::vector<Renderer*> renderers_;  // registration order; entries leave in OnDisable
  std::vector<ScreenOverlay*> overlays_;
  struct SortEntry {
    int order;
    float z;
    std::size_t sequence;
    Renderer* renderer;
  };
  std::vector<SortEntry> sorted_;
  DrawList frame_;
  long long framesDrawn_ = 0;
  int renderersDrawn_ = 0;
};

}  // namespace engine
