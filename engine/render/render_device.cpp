/*
 * Replays draw lists on an SDL renderer that draws either into a window or into a surface in
 * memory. The two factories choose the renderer and hand it to the private constructor, where
 * Configure records whether it draws on the CPU. Submit then walks a list in order, gets each
 * texture's device handle through Bind and passes triangle corners through Vertices, which adjusts
 * a copy of them for the software renderer. Render targets redirect all of this into a texture
 * until they are reset, and the pixels can be read back and saved as PNG.
 */
#include "engine/render/render_device.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/core/log.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

// Vertices passes DrawVertex arrays to SDL by a pointer cast, without converting them, so a
// changed size or a moved field has to stop the build here.
static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex), "DrawVertex must match SDL_Vertex");
static_assert(offsetof(DrawVertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(DrawVertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord));

SDL_FRect ToFRect(Rect r) {
  return {r.x, r.y, r.width, r.height};
}

SDL_Rect ToClipRect(Rect r) {
  // Clips snap outwards to whole pixels so edges on half pixels are not cut.
  const int x0 = static_cast<int>(SDL_floorf(r.x));
  const int y0 = static_cast<int>(SDL_floorf(r.y));
  // The far edge is rounded from the sum, not from the width: x 10.5 and width 4 give x0 = 10 and
  // x1 = ceil(14.5) = 15, so 5 pixels. Rounding the width alone would end at 14 and lose the last
  // half pixel.
  const int x1 = static_cast<int>(SDL_ceilf(r.x + r.width));
  const int y1 = static_cast<int>(SDL_ceilf(r.y + r.height));
  return {x0, y0, x1 - x0, y1 - y0};
}

// OpenGL drivers that rasterise on the CPU. For our 2D frames SDL's own software renderer
// draws the same pixels in less time, without their shader compiler (some 90 MB resident).
constexpr std::string_view kCpuGlDrivers[] = {"llvmpipe", "softpipe", "swrast",
                                              "Software Rasterizer"};

// The hint has to be set before the renderer is created, and it stays set for the whole process.
SDL_Renderer* CreateSoftwareWindowRenderer(SDL_Window* window, Uint32 flags) {
  // Draws straight into the window's own framebuffer, not through a GL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_SOFTWARE);
}

}  // namespace

// Takes ownership of both handles. The surface is null for a window; the factories have already
// ruled out a null renderer.
RenderDevice::RenderDevice(SDL_Renderer* renderer, SDL_Surface* surface)
    : renderer_(renderer), surface_(surface) {
  Configure();
}

RenderDevice::~RenderDevice() {
  life_.reset();  // textures stop using their handles before the renderer frees them
  if (renderer_ != nullptr) {
    SDL_DestroyRenderer(renderer_);
  }
  // Freed after the renderer, which was created on this surface and draws into it.
  if (surface_ != nullptr) {
    SDL_FreeSurface(surface_);
  }
}

std::unique_ptr<RenderDevice> RenderDevice::CreateForWindow(SDL_Window* window, bool vsync,
                                                            bool software) {
  const Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  SDL_Renderer* renderer =
      software ? nullptr : SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
  // A driver asked for by name (SDL_RENDER_DRIVER) is kept whatever draws it.
  const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  // The driver's name can be asked only of a renderer that exists, so the accelerated one is made
  // first and dropped again if its driver turns out to draw on the CPU.
  if (renderer != nullptr && !chosen) {
    if (const std::string gl = GlDriverName(renderer); DrawsOnCpu(gl)) {
      Log("RenderDevice: the OpenGL driver '{}' draws on the CPU; drawing in software", gl);
      // SDL allows a window one renderer at a time, so this one must go before the software one is
      // made. The null then leads into the same fallback as a failed creation.
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
    }
  }
  if (renderer == nullptr) {
    renderer = CreateSoftwareWindowRenderer(window, flags);
  }
  if (renderer == nullptr) {
    LogError("RenderDevice: no renderer for the window: {}", SDL_GetError());
    return nullptr;
  }
  return std::unique_ptr<RenderDevice>(new RenderDevice(renderer, nullptr));
}

std::string RenderDevice::GlDriverName(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  // Comparing six characters also accepts the names "opengles" and "opengles2".
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return {};
  }
  using GetString = const GLubyte* (*)(GLenum);
  // Looked up at run time, so nothing has to link against OpenGL. A failed lookup gives an empty
  // name, which DrawsOnCpu matches with no driver, and the renderer is kept.
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = getString != nullptr ? getString(GL_RENDERER) : nullptr;
  return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

// Searches within the name, because drivers add details after their own name, as in "llvmpipe
// (LLVM ...)". The match is case-sensitive.
bool RenderDevice::DrawsOnCpu(std::string_view glDriver) {
  return std::any_of(std::begin(kCpuGlDrivers), std::end(kCpuGlDrivers),
                     [&](std::string_view cpu) { return glDriver.find(cpu) != std::string::npos; });
}

std::unique_ptr<RenderDevice> RenderDevice::CreateOffscreen(int width, int height) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    LogError("RenderDevice: no {}x{} offscreen surface: {}", width, height, SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (renderer == nullptr) {
    LogError("RenderDevice: no software renderer: {}", SDL_GetError());
    // No device owns the surface yet, so it is freed by hand.
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::unique_ptr<RenderDevice>(new RenderDevice(renderer, surface));
}

// The blend mode set here serves the FillRect commands; Submit changes only the draw colour. If
// the query fails, software_ stays false and vertices go to SDL unsnapped.
void RenderDevice::Configure() {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // A renderer keeps its kind for its life.
  SDL_RendererInfo info;
  software_ =
      SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

int RenderDevice::outputWidth() const {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int RenderDevice::outputHeight() const {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

std::string RenderDevice::name() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0) {
    return "unknown";
  }
  return info.name;
}

void RenderDevice::Clear(Color color) {
  const Color32 c = Color32::From(color);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
}

SDL_Texture* RenderDevice::Bind(const Texture& texture) {
  return texture.Acquire(*this);
}

// Commands run in list order, and a clip holds until the next Clip command or the end of the list.
// A texture the device refuses costs only its own command.
void RenderDevice::Submit(const DrawList& list) {
  for (const DrawList::Command& c : list.commands()) {
    switch (c.kind) {
      case DrawList::Command::Kind::Triangles: {
        if (c.indexCount == 0) {
          break;
        }
        SDL_Texture* texture = c.texture != nullptr ? Bind(*c.texture) : nullptr;
        // A command without a texture is drawn in plain vertex colours. One whose texture was
        // refused must be skipped, or the null handle would make it a plain coloured shape as
        // well.
        if (c.texture != nullptr && texture == nullptr) {
          break;
        }
        if (texture != nullptr) {
          // SDL keeps these modulations on the texture, so a tint left by an earlier Copy is set
          // back to neutral; here the colour comes from the vertices.
          SDL_SetTextureColorMod(texture, 255, 255, 255);
          SDL_SetTextureAlphaMod(texture, 255);
        }
        SDL_RenderGeometry(renderer_, texture,
                           Vertices(list.VerticesOf(c), c.vertexCount, c.texture), c.vertexCount,
                           list.IndicesOf(c), c.indexCount);
        break;
      }
      case DrawList::Command::Kind::Copy: {
        SDL_Texture* texture = Bind(*c.texture);
        if (texture == nullptr) {
          break;
        }
        SDL_SetTextureColorMod(texture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(texture, c.color.a);
        const SDL_Rect src{static_cast<int>(c.source.x), static_cast<int>(c.source.y),
                           static_cast<int>(c.source.width), static_cast<int>(c.source.height)};
        const SDL_FRect dst = ToFRect(c.dest);
        const int flip = (c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0);
        if (c.angle == 0.0f && flip == 0) {
          SDL_RenderCopyF(renderer_, texture, &src, &dst);
        } else {
          // SDL measures the centre from the top left corner of dst and takes the angle in
          // degrees, clockwise, so the command must hold both in that form.
          const SDL_FPoint center{c.center.x, c.center.y};
          SDL_RenderCopyExF(renderer_, texture, &src, &dst, c.angle, &center,
                            static_cast<SDL_RendererFlip>(flip));
        }
        break;
      }
      case DrawList::Command::Kind::FillRect: {
        const SDL_FRect rect = ToFRect(c.dest);
        SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderFillRectF(renderer_, &rect);
        break;
      }
      case DrawList::Command::Kind::Clip: {
        if (!c.clipEnabled) {
          SDL_RenderSetClipRect(renderer_, nullptr);
          break;
        }
        const SDL_Rect clip = ToClipRect(c.dest);
        SDL_RenderSetClipRect(renderer_, &clip);
        break;
      }
    }
  }
  // Keeps a clip left open by this list from cutting whatever is drawn next.
  SDL_RenderSetClipRect(renderer_, nullptr);
}

// On the software renderer the result points into snapped_, so it is valid only until the next
// call.
const SDL_Vertex* RenderDevice::Vertices(const DrawVertex* vertices, int count,
                                         const Texture* texture) {
  const auto* sdl = reinterpret_cast<const SDL_Vertex*>(vertices);
  if (!software_) {
    return sdl;
  }
  // SDL's software renderer draws two triangles that make a rectangle as one blit between
  // whole pixels and whole texels, cutting the fractions off: a tile whose corner came out
  // of the float maths a hair under a whole texel (511.99997) starts a texel early, and a
  // tiled strip steps. Corners snap to a fine grid, nudged a hair above it.
  // Its plain triangles lose the pixels along an edge that ends between whole pixels, so
  // two triangles meeting there leave a line of the background between them (light ticks
  // across a drawn stroke): their corners go to the nearest whole pixel.
  snapped_.assign(sdl, sdl + count);
  // Multiplying by size turns a texture coordinate into texels; positions pass 1. For 511.99997
  // the grid step gives round(8191.9995) / 16 = 512 and the bias makes it 512.015625, which SDL
  // cuts to 512 instead of 511.
  const auto snap = [](float v, float size) {
    return (std::round(v * size * kSnapGrid) / kSnapGrid + kSnapBias) / size;
  };
  if (texture == nullptr) {
    for (SDL_Vertex& v : snapped_) {
      v.position.x = std::round(v.position.x);
      v.position.y = std::round(v.position.y);
    }
    return snapped_.data();
  }
  const float w = static_cast<float>(texture->width());
  const float h = static_cast<float>(texture->height());
  for (SDL_Vertex& v : snapped_) {
    v.position.x = snap(v.position.x, 1.0f);
    v.position.y = snap(v.position.y, 1.0f);
    // An empty side would make snap divide by zero.
    if (w > 0.0f && h > 0.0f) {
      // The bias lifts the far edge past the texture: with w = 64, a coordinate of 1 becomes
      // 64.015625 / 64, about 1.0002, hence the limit.
      v.tex_coord.x = std::min(1.0f, snap(v.tex_coord.x, w));
      v.tex_coord.y = std::min(1.0f, snap(v.tex_coord.y, h));
    }
  }
  return snapped_.data();
}

void RenderDevice::Present() {
  SDL_RenderPresent(renderer_);
}

bool RenderDevice::SetTarget(RenderTexture& target) {
  // Binding may create the texture and clear it, which moves the render target and puts it back,
  // so it comes before the switch.
  SDL_Texture* handle = Bind(target);
  if (handle == nullptr || SDL_SetRenderTarget(renderer_, handle) != 0) {
    LogError("RenderDevice: cannot draw into a {}x{} render texture: {}", target.width(),
             target.height(), SDL_GetError());
    return false;
  }
  return true;
}

void RenderDevice::ResetTarget() {
  SDL_SetRenderTarget(renderer_, nullptr);
}

// The size follows the current target. For a window, read before Present, since SDL leaves the
// back buffer undefined afterwards. The old contents of rgba are lost even on failure.
bool RenderDevice::ReadPixels(std::vector<std::uint8_t>& rgba) const {
  const int w = outputWidth();
  const int h = outputHeight();
  rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
    LogError("RenderDevice: cannot read the pixels back: {}", SDL_GetError());
    return false;
  }
  return true;
}

bool WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& rgba) {
  // The surface below borrows the buffer and trusts these dimensions, so a short buffer would be
  // read past its end. A 2x3 image needs exactly 24 bytes.
  if (rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    LogError("WritePng '{}': {} bytes for {}x{} pixels", path, rgba.size(), width, height);
    return false;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    LogError("WritePng '{}': {}", path, SDL_GetError());
    return false;
  }
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  if (!ok) {
    LogError("WritePng '{}': {}", path, IMG_GetError());
  }
  // Frees only the surface; the pixels still belong to the caller's vector.
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace engine
