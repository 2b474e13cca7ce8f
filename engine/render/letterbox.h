#pragma once

#include "engine/core/math.h"

namespace engine {

/// Where the design screen (ScreenState, origin bottom left, y up) lands in an output of
/// pixels (origin top left, y down): scaled uniformly to fit and centred, with bars on the
/// two sides that are left over. Pure math, shared by drawing and by pointer input.
struct Letterbox {
  /// Output size in pixels.
  float outputWidth = 0.0f;
  float outputHeight = 0.0f;
  /// Design size in pixels.
  float designWidth = 0.0f;
  float designHeight = 0.0f;
  /// Output pixels per design pixel.
  float scale = 1.0f;
  /// Top-left corner of the design area in the output, whole pixels.
  float offsetX = 0.0f;
  float offsetY = 0.0f;

  /// Fits a design size into an output size; an empty output gives scale 0.
  static Letterbox Fit(float designWidth, float designHeight, float outputWidth,
                       float outputHeight);
  /// The identity mapping of the design size onto an output of the same size.
  static Letterbox Identity(float designWidth, float designHeight);

  /// An output point (y down) in design pixels (y up); points in the bars map outside.
  Vector2 OutputToDesign(Vector2 output) const;
  /// A design point (y up) in output pixels (y down).
  Vector2 DesignToOutput(Vector2 design) const;
  /// Whether an output point lies on the design area rather than on a bar.
  bool ContainsOutput(Vector2 output) const;
  /// The design area in output pixels (x, y of its top-left corner).
  Rect DesignArea() const;
};

}  // namespace engine
