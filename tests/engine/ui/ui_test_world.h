#pragma once

#include <string>

#include "engine/core/game_object.h"
#include "engine/input/touch_script.h"
#include "engine/render/render_test_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::test {

/// The render test world with the UI system and a canvas, and helpers to build widgets.
class UiTestWorld : public RenderTestWorld {
 public:
  explicit UiTestWorld(int outputWidth = 0, int outputHeight = 0)
      : RenderTestWorld(outputWidth, outputHeight),
        ui_(&engine().AddSystem<UiSystem>(engine())),
        canvas_(&MakeCanvas("Canvas", 0)) {}

  UiSystem& ui() { return *ui_; }
  GameObject& canvas() { return *canvas_; }

  GameObject& MakeCanvas(const std::string& name, int sortingOrder) {
    GameObject& o = engine().CreateGameObject(name);
    o.AddComponent<RectTransform>();
    o.AddComponent<Canvas>().sortingOrder = sortingOrder;
    return o;
  }

  /// A child with a RectTransform placed by anchors, pivot, size and position.
  GameObject& Widget(GameObject& parent, const std::string& name, Vector2 anchorMin,
                     Vector2 anchorMax, Vector2 pivot, Vector2 size, Vector2 position = {}) {
    GameObject& o = engine().CreateGameObject(name);
    o.transform().SetParent(&parent.transform(), false);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.pivot = pivot;
    rt.sizeDelta = size;
    rt.SetAnchoredPosition(position);
    return o;
  }
  /// A centred box with an Image (a raycast target) at a screen position.
  GameObject& Box(GameObject& parent, const std::string& name, Vector2 centre, Vector2 size) {
    GameObject& o = Widget(parent, name, {0, 0}, {0, 0}, {0.5f, 0.5f}, size, centre);
    o.AddComponent<Image>();
    return o;
  }

  /// Plays a touch script and runs until it is over (one frame more for its release).
  void Play(const TouchScript& script) {
    input().Play(script);
    RunFrames(script.length() + 1);
  }

 private:
  UiSystem* ui_;
  GameObject* canvas_;
};

}  // namespace engine::test
