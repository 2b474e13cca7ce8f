#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class RectTransform;

/// The root of a screen-space UI tree drawn over the world. It covers the whole screen and
/// is measured in canvas units: the reference resolution fitted into the screen (so on the
/// 1080 x 1920 design screen one unit is one design pixel). Canvases draw in ascending
/// sortingOrder, then in order of creation; inside a canvas, children draw after (above)
/// their parents and later siblings above earlier ones. A Canvas below another Canvas acts
/// as a plain container. Needs a RectTransform on its object (added if missing).
class Canvas final : public Component {
 public:
  /// Higher orders draw on top and catch the pointer first.
  int sortingOrder = 0;
  /// The size in canvas units the screen is fitted to.
  Vector2 referenceResolution{1080.0f, 1920.0f};

  /// Design pixels per canvas unit.
  float scaleFactor() const;
  /// The canvas's own RectTransform (nullptr only before Awake).
  RectTransform* rectTransform() const;
  /// Whether no Canvas sits above this one.
  bool isRootCanvas() const;
  /// Sizes and places its own rectangle over the screen.
  void Layout();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
