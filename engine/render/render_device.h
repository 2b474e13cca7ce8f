#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Window;

namespace engine {

class DrawList;
struct DrawVertex;
class RenderTexture;
class Texture;

/// A drawing surface: the renderer of a window, or a software renderer drawing into memory
/// (headless screenshots, tests, benchmarks). The only place that talks to SDL's renderer.
/// Textures are uploaded to it on demand and released with it.
class RenderDevice {
 public:
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  /// A renderer for a window: accelerated when available and not drawn on the CPU (see
  /// DrawsOnCpu), software otherwise or when asked; nullptr with an error log when none can
  /// be made. A driver named in SDL_RENDER_DRIVER is kept.
  static std::unique_ptr<RenderDevice> CreateForWindow(SDL_Window* window, bool vsync,
                                                       bool software = false);
  /// A software renderer drawing into memory of the given size in pixels; works without a
  /// video driver.
  static std::unique_ptr<RenderDevice> CreateOffscreen(int width, int height);

  /// The OpenGL driver's name (GL_RENDERER) behind an OpenGL renderer whose context is
  /// current; empty for any other renderer.
  static std::string GlDriverName(SDL_Renderer* renderer);
  /// Whether an OpenGL driver of that name rasterises on the CPU (llvmpipe, softpipe, ...).
  static bool DrawsOnCpu(std::string_view glDriver);

  /// The size of what is drawn on, in pixels (the render target while one is set).
  int outputWidth() const;
  /// See outputWidth.
  int outputHeight() const;
  /// The renderer's name ("opengl", "software", ...).
  std::string name() const;
  /// Whether SDL draws it on the CPU (no accelerated renderer, or offscreen).
  bool software() const { return software_; }

  /// Fills the whole target with a colour (no blending).
  void Clear(Color color);
  /// Draws the commands of a list.
  void Submit(const DrawList& list);
  /// Shows what was drawn (windows); offscreen devices keep it in memory.
  void Present();

  /// Draws into a render texture until ResetTarget; false with an error log when refused.
  bool SetTarget(RenderTexture& target);
  /// Draws on the window (or the offscreen surface) again.
  void ResetTarget();
  /// Reads the target's pixels as RGBA rows from the top; false with an error log.
  bool ReadPixels(std::vector<std::uint8_t>& rgba) const;

  /// The device texture of a texture, uploading it when needed; nullptr when refused.
  SDL_Texture* Bind(const Texture& texture);
  /// The SDL renderer, for the texture classes of this module.
  SDL_Renderer* renderer() const { return renderer_; }
  /// Shared with textures uploaded here; they see the device die through it.
  const std::shared_ptr<const int>& lifeToken() const { return life_; }

 private:
  /// On the software renderer textured positions and texel positions snap to 1/kSnapGrid,
  /// plus kSnapBias, and plain triangles' positions to whole pixels (see Vertices).
  static constexpr float kSnapGrid = 16.0f;
  static constexpr float kSnapBias = 1.0f / 64.0f;

  RenderDevice(SDL_Renderer* renderer, SDL_Surface* surface);
  void Configure();
  /// The vertices as SDL takes them; on the software renderer a snapped copy.
  const SDL_Vertex* Vertices(const DrawVertex* vertices, int count, const Texture* texture);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen devices draw into this
  bool software_ = false;
  std::vector<SDL_Vertex> snapped_;  // reused by Vertices
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

/// Writes RGBA pixels (rows from the top) as a PNG; false with an error log.
bool WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& rgba);

}  // namespace engine
