#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_event.h"

namespace engine {

/// A clickable widget: a press and release on it (without a drag in between) calls its
/// onClick listeners. While held it tints its target graphic and shrinks slightly with
/// everything below it; when not interactable it shows the disabled tint and ignores the
/// pointer (it still blocks the play area behind it).
class Button final : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
 public:
  /// Off: the button ignores the pointer and shows disabledColor.
  bool interactable = true;
  /// The graphic that shows the state; the Graphic beside the button when unset.
  Ref<Graphic> targetGraphic;
  /// Tints of the target graphic per state.
  Color normalColor = Color::White();
  Color pressedColor{0.82f, 0.82f, 0.82f, 1.0f};
  Color disabledColor{0.72f, 0.72f, 0.72f, 0.55f};
  /// Scale of the button's subtree while held (1 for none).
  float pressedScale = 0.93f;

  /// Listeners added in code.
  UiEvent<> onClick;
  /// Calls bound in the scene file ("onClick"), made before the code listeners.
  std::vector<UiCall> onClickCalls;

  /// Whether the pointer is held on the button and still over it.
  bool isPressed() const;
  /// Runs the click as if the pointer had clicked it (keyboard shortcuts, tests); does
  /// nothing when not interactable.
  void Click();

  /// Shows the current state on the target graphic and returns the scale for the subtree.
  /// The UI system calls it while drawing.
  float ApplyVisualState();

  void Awake() override;
  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;
  void OnPointerClick(const PointerEventData& event) override;

 private:
  Graphic* target() const;

  bool held_ = false;
  float visualScale_ = 1.0f;
};

}  // namespace engine
