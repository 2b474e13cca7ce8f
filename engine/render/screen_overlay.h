#pragma once

#include "engine/render/draw_list.h"
#include "engine/render/letterbox.h"

namespace engine {

/// Something drawn in screen space over the world (the UI canvases). Registered with the
/// RenderSystem, which calls it after the world, in ascending overlayOrder.
class ScreenOverlay {
 public:
  virtual ~ScreenOverlay() = default;
  /// Overlays with higher orders draw on top.
  virtual int overlayOrder() const { return 0; }
  /// Appends geometry for the design area of the letterboxed output.
  virtual void DrawOverlay(const Letterbox& letterbox, DrawList& list) = 0;
};

}  // namespace engine
