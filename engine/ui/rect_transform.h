#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Button;
class Canvas;
class Graphic;
class LayoutGroup;
class ScrollRect;

/// The layout of a UI object inside its parent's rectangle, beside the object's Transform.
/// Units are canvas units (the canvas reference resolution). The anchors are fractions of
/// the parent rectangle; sizeDelta is what the size adds to the anchors' span; the pivot
/// (fractions of the own rectangle) sits at anchoredPosition from the anchors' reference
/// point. The pivot's place is kept in Transform.localPosition: SetAnchoredPosition moves
/// the Transform at once, and a Transform moved by someone else (a tween, Instantiate at a
/// position) moves anchoredPosition with it at the next layout, so the last writer wins.
/// The UI system lays out every canvas each frame, parents first. The Transform's scale
/// scales the rectangle and its children around the pivot; rotation is ignored.
class RectTransform final : public Component {
 public:
  /// Fractions of the parent rectangle; apart, the size stretches with the parent.
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100.0f, 100.0f};

  /// Where the pivot sits from the anchors' reference point, canvas units.
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  /// Moves the pivot there; the Transform follows at once.
  void SetAnchoredPosition(Vector2 position);

  /// The rectangle in its own units with the pivot at the origin, as of the last layout.
  Rect rect() const { return rect_; }
  /// The rectangle on the screen in design pixels (origin bottom left), from the last layout
  /// and the Transform's world position and scale.
  Rect screenRect() const;
  /// The size in canvas units, as of the last layout.
  Vector2 size() const { return {rect_.width, rect_.height}; }

  /// The parent's RectTransform, or nullptr.
  RectTransform* parentRectTransform() const;
  /// The nearest Canvas on this object or its parents, or nullptr.
  Canvas* canvas() const;
  /// Lays out the chain from the canvas down to this object now, so rect() is current
  /// even before the UI system's next pass.
  void ForceLayout();

  /// Places this rectangle in the parent's rectangle (own units of the parent, pivot at the
  /// origin). Called by the UI system, parents first; nothing is redone while the parent's
  /// rectangle, the own fields and the Transform's position are what they were last time.
  void LayoutIn(Rect parentRect);
  /// Times LayoutIn placed the rectangle anew (a profiling aid).
  int layoutCount() const { return layouts_; }

  /// The widgets on this object the UI system visits each frame, found again only after a
  /// component was added to or destroyed on the object.
  struct Widgets {
    LayoutGroup* layoutGroup = nullptr;
    Button* button = nullptr;
    ScrollRect* scrollRect = nullptr;
    std::vector<Graphic*> graphics;
  };
  const Widgets& widgets() const;
  /// Places the canvas's own rectangle: size in canvas units, centred on the screen point.
  void LayoutAsCanvas(Vector2 size, Vector2 screenCentre, float scale);

  void Awake() override;

 private:
  /// The anchors' reference point in the parent's rectangle (pivot-weighted).
  Vector2 ReferencePoint(Rect parentRect) const;
  void Place(Vector2 reference);

  /// What LayoutIn read and left, so a pass over an unchanged rectangle does nothing.
  struct LayoutInputs {
    Rect parent;
    Vector2 anchorMin;
    Vector2 anchorMax;
    Vector2 pivot;
    Vector2 sizeDelta;
    Vector2 anchoredPosition;
    Vector3 localPosition;
  };
  LayoutInputs Inputs(Rect parentRect) const;

  Vector2 anchoredPosition_;
  Rect rect_;
  LayoutInputs laidOut_;
  bool hasLayout_ = false;
  int layouts_ = 0;
  mutable Widgets widgets_;
  mutable std::uint32_t widgetsVersion_ = 0;
  mutable bool widgetsFound_ = false;
  Vector2 lastLocal_;      // the Transform position this component wrote last
  bool tracking_ = false;  // lastLocal_ is valid: a different local position is a move
};

}  // namespace engine
