/*
 * Collects what renderers and overlays draw into a DrawList and plays it on a RenderDevice.
 * PrepareFrame itself makes no device call, so OnRender and SaveScreenshot share it with different
 * letterboxes; RenderCamera goes straight to DrawWorld and therefore leaves the overlays out.
 * Renderers and overlays are held as raw pointers, so each has to be taken out before it is
 * destroyed.
 */
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/screen_overlay.h"

namespace engine {
RenderSystem::RenderSystem(Engine& engine) : engine_(engine) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::AttachDevice(std::unique_ptr<RenderDevice> device) {
  device_ = std::move(device);
}

std::unique_ptr<RenderDevice> RenderSystem::DetachDevice() {
  return std::move(device_);
}

Letterbox RenderSystem::CurrentLetterbox() const {
  const float w = static_cast<float>(engine_.screen().width);
  const float h = static_cast<float>(engine_.screen().height);
  if (!device_) {
    return Letterbox::Identity(w, h);
  }
  return Letterbox::Fit(w, h, static_cast<float>(device_->outputWidth()),
                        static_cast<float>(device_->outputHeight()));
}

void RenderSystem::Register(Renderer& renderer) {
  // A second registration is ignored; a duplicate entry would be drawn twice per frame.
  if (std::find(renderers_.begin(), renderers_.end(), &renderer) == renderers_.end()) {
    renderers_.push_back(&renderer);
  }
}

void RenderSystem::Unregister(Renderer& renderer) {
  std::erase(renderers_, &renderer);
}

void RenderSystem::AddOverlay(ScreenOverlay& overlay) {
  if (std::find(overlays_.begin(), overlays_.end(), &overlay) == overlays_.end()) {
    overlays_.push_back(&overlay);
  }
}

void RenderSystem::RemoveOverlay(ScreenOverlay& overlay) {
  std::erase(overlays_, &overlay);
}

void RenderSystem::PrepareFrame(const Letterbox& letterbox, DrawList& list) {
  list.Clear();
  // Stays 0 when there is no main camera, because DrawWorld is then skipped.
  renderersDrawn_ = 0;
  const Rect area = letterbox.DesignArea();
  const Camera* camera = Camera::main();
  list.AddFillRect(area, Color32::From(camera != nullptr ? camera->backgroundColor
                                                         : Color{0.0f, 0.0f, 0.0f, 1.0f}));
  // Pushed after the background so that the world and the overlays cannot spill onto the bars; the
  // PopClip at the end balances it.
  list.PushClip(area);
  if (camera != nullptr) {
    DrawWorld(*camera, letterbox, list);
  }
  // Sorting a copy keeps overlays_ in registration order, which the stable sort uses between equal
  // overlayOrder values. It also lets an overlay add or remove overlays while drawing; such a
  // change takes effect from the next frame.
  std::vector<ScreenOverlay*> overlays = overlays_;
  std::stable_sort(overlays.begin(), overlays.end(), [](const ScreenOverlay* a, const auto* b) {
    return a->overlayOrder() < b->overlayOrder();
  });
  for (ScreenOverlay* overlay : overlays) {
    overlay->DrawOverlay(letterbox, list);
  }
  list.PopClip();
}

void RenderSystem::DrawWorld(const Camera& camera, const Letterbox& letterbox, DrawList& list) {
  const RenderView view = RenderView::ForCamera(camera, letterbox);
  sorted_.clear();
  for (std::size_t i = 0; i < renderers_.size(); ++i) {
    Renderer* r = renderers_[i];
    sorted_.push_back({r->sortingOrder, r->transform().position().z, i, r});
  }
  // The sequence makes ties definite, since std::sort is not stable. Entries of (order, z) (1, 9),
  // (0, 1) and (0, 5) are drawn as (0, 5), (0, 1), (1, 9). A renderer that unregisters and
  // registers again moves behind its equals.
  std::sort(sorted_.begin(), sorted_.end(), [](const SortEntry& a, const SortEntry& b) {
    if (a.order != b.order) {
      return a.order < b.order;
    }
    if (a.z != b.z) {
      return a.z > b.z;  // far first
    }
    return a.sequence < b.sequence;
  });
  // Draw must not lead back into DrawWorld, which would refill sorted_ during this walk.
  for (const SortEntry& e : sorted_) {
    e.renderer->Draw(view, list);
  }
  renderersDrawn_ = static_cast<int>(sorted_.size());
}

void RenderSystem::OnRender() {
  if (!device_) {
    return;
  }
  const Letterbox box = CurrentLetterbox();
  PrepareFrame(box, frame_);
  // Colours the whole output; the list's background fill then covers the design area, so only the
  // bars keep this colour.
  device_->Clear(letterboxColor);
  device_->Submit(frame_);
  device_->Present();
  ++framesDrawn_;
}

// On success the target is still set, so that SaveScreenshot can read its pixels; the caller must
// call ResetTarget. Callers also check device_ first.
bool RenderSystem::DrawToTarget(RenderTexture& target, const DrawList& list) {
  if (!device_->SetTarget(target)) {
    return false;
  }
  device_->Clear(letterboxColor);
  device_->Submit(list);
  return true;
}

bool RenderSystem::RenderCamera(const Camera& camera, RenderTexture& target) {
  if (!device_) {
    LogError("RenderSystem::RenderCamera: there is no render device (headless run)");
    return false;
  }
  const Letterbox box = Letterbox::Fit(
      static_cast<float>(engine_.screen().width), static_cast<float>(engine_.screen().height),
      static_cast<float>(target.width()), static_cast<float>(target.height()));
  DrawList list;
  list.AddFillRect(box.DesignArea(), Color32::From(camera.backgroundColor));
  list.PushClip(box.DesignArea());
  DrawWorld(camera, box, list);
  list.PopClip();
  const bool ok = DrawToTarget(target, list);
  device_->ResetTarget();
  return ok;
}

bool RenderSystem::CopyToTarget(const Texture& source, RenderTexture& target) {
  if (!device_) {
    return false;
  }
  DrawList list;
  const Rect whole{0.0f, 0.0f, static_cast<float>(source.width()),
                   static_cast<float>(source.height())};
  const Rect dest{0.0f, 0.0f, static_cast<float>(target.width()),
                  static_cast<float>(target.height())};
  list.AddCopy(source, whole, dest, Color32{});
  if (!device_->SetTarget(target)) {
    return false;
  }
  // Transparent rather than letterboxColor, because the copy covers the whole target and has no
  // bars.
  device_->Clear(Color{0.0f, 0.0f, 0.0f, 0.0f});
  device_->Submit(list);
  device_->ResetTarget();
  return true;
}

bool RenderSystem::SaveScreenshot(const std::string& path) {
  if (!device_) {
    LogError("RenderSystem::SaveScreenshot '{}': there is no render device", path);
    return false;
  }
  const int w = engine_.screen().width;
  const int h = engine_.screen().height;
  // The target has exactly the design size, so the identity letterbox fits without bars.
  RenderTexture target(w, h);
  DrawList list;
  const Letterbox box = Letterbox::Identity(static_cast<float>(w), static_cast<float>(h));
  PrepareFrame(box, list);
  std::vector<std::uint8_t> pixels;
  // The pixels must be read before ResetTarget, while the texture is still the one drawn on. If
  // drawing or reading fails, no PNG is written.
  const bool drawn = DrawToTarget(target, list) && device_->ReadPixels(pixels);
  device_->ResetTarget();
  return drawn && WritePng(path, w, h, pixels);
}

}  // namespace engine
