#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/letterbox.h"

namespace engine {

class RectTransform;
class UiSystem;

/// Where UI geometry goes in one frame: design pixels through the press feedback of the
/// buttons above, then through the letterbox to output pixels.
struct UiDrawContext {
  const Letterbox* letterbox = nullptr;
  DrawList* list = nullptr;
  UiSystem* ui = nullptr;
  /// Design pixels per canvas unit of the canvas being drawn.
  float canvasScale = 1.0f;
  /// design' = design * visualScale + visualOffset (buttons shrinking while pressed).
  float visualScale = 1.0f;
  Vector2 visualOffset;

  /// A design point (y up) in output pixels (y down).
  Vector2 ToOutput(Vector2 design) const;
  /// A design rectangle (origin bottom left) as an output rectangle (top-left corner).
  Rect ToOutput(Rect design) const;
  /// Output pixels per design pixel.
  float outputScale() const { return letterbox->scale * visualScale; }
  /// The same context with everything below scaled by factor around a design point.
  UiDrawContext ScaledAround(Vector2 designCentre, float factor) const;
};

/// Base of the widgets that draw in their RectTransform's rectangle (Image, RawImage,
/// Text). A raycast target catches the pointer over its rectangle, so touches there do not
/// reach the play area.
class Graphic : public Component {
 public:
  /// Multiplies what is drawn.
  Color color = Color::White();
  /// Whether it catches the pointer.
  bool raycastTarget = true;

  /// The RectTransform beside it, or nullptr.
  RectTransform* rectTransform() const;
  /// color multiplied by the tint its button shows.
  Color drawColor() const;
  /// Set by a Button to show its state; white when none.
  void SetTint(Color tint) { tint_ = tint; }
  /// The state tint set by a Button.
  Color tint() const { return tint_; }

  /// Appends this frame's geometry for a screen rectangle in design pixels.
  virtual void Populate(const UiDrawContext& context, Rect screenRect) = 0;

 private:
  Color tint_ = Color::White();
};

}  // namespace engine
