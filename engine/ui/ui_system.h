#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/event_system.h"
#include "engine/render/screen_overlay.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Canvas;
class Engine;
class FontCache;
class GameObject;
class Graphic;
class InputSystem;
class RenderSystem;

/// The UI host. Each frame it turns the pointer of the InputSystem into widget events (down,
/// up, click, begin drag, drag, end drag, and scroll for the mouse wheel), lays out every canvas
/// once, as late as it can (just before the canvases are drawn over the world through the
/// RenderSystem, or at the end of a frame in which nothing was drawn), so whatever a handler or a
/// routine changed in the frame is placed before it shows. It also answers the pointer-over-UI
/// query from real hit tests: the topmost raycast target under the point, as drawn.
///
/// Add it after the InputSystem and the RenderSystem (it registers with both when it is
/// made, and reads the pointer after the InputSystem has updated it); either may be absent.
///
/// Drawing a label's glyphs the first time (a font size opened, its glyphs shaped and
/// rasterised) costs far more than a frame, so the labels of hidden objects (result pages,
/// panels) are drawn ahead, a few per frame after a canvas was enabled, and a page opens
/// with its pixels ready. Only when drawing goes through a RenderSystem.
class UiSystem final : public EngineSystem, public PointerHitProvider, public ScreenOverlay {
 public:
  /// Registers with the engine's InputSystem and RenderSystem, when they exist.
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  /// Design pixels the pointer must travel while held before a drag begins.
  float dragThreshold = 14.0f;
  /// Hidden labels whose glyphs are drawn ahead in one frame: one keeps the frame within a
  /// millisecond even for a large outlined label in a font size not opened yet.
  static constexpr int kLabelsPreparedPerFrame = 1;
  /// The same while another scene's labels are drawn ahead (PrepareSceneLabels): a loading
  /// screen waits for them, and its frames have time to spare.
  static constexpr int kSceneLabelsPreparedPerFrame = 8;

  /// Canvases register while enabled (Canvas does this itself).
  void Register(Canvas& canvas);
  void Unregister(Canvas& canvas);

  /// Lays out every canvas now. Each frame does it once by itself (see above), and so does
  /// every hit test; a change made between frames is laid out by the next frame.
  void UpdateLayout();
  /// Layout passes made so far (a profiling aid).
  long long layoutPasses() const { return layoutPasses_; }
  /// The topmost raycast target under a screen point (design pixels), or nullptr.
  Graphic* Raycast(Vector2 screen);
  bool HitTest(Vector2 screen) const override;

  /// Pointer reports in screen points; OnFrameStart feeds them from the InputSystem.
  void PointerDown(Vector2 screen);
  void PointerMove(Vector2 screen);
  void PointerUp(Vector2 screen);
  void PointerCancel(Vector2 screen);
  /// The mouse wheel turned by notches with the pointer at a screen point: the widget under
  /// it, or the nearest of its parents that scrolls, gets the turn.
  void Scroll(Vector2 screen, Vector2 notches);

  /// The UI fonts, opened on first use.
  FontCache& fonts();

  void OnFrameStart() override;
  /// The frame's layout when nothing drew the canvases in it (no device, or headless); then
  /// draws hidden labels ahead (kLabelsPreparedPerFrame) until none is left to draw.
  void OnRender() override;
  /// Whether hidden labels are still waiting to be drawn ahead.
  bool preparing() const { return preparing_; }
  /// Hidden parts were built after their canvas came on (a panel built ahead): a new pass
  /// over the hidden labels draws theirs ahead too, from the next frame on.
  void PrepareAgain();
  /// While held, nothing is drawn ahead: the game holds it through its busiest frames (a
  /// level in play) and lets go when they are over. Unloading a scene lets go too.
  void HoldPreparation(bool held) { preparationHeld_ = held; }
  /// Draws ahead into the label cache the labels another scene shows as it loads, so its
  /// first frame finds them drawn: the scene's canvases, only their layout and labels, are
  /// built here hidden (ShownLabelsOf), their labels drawn as a hidden page's, and the copy
  /// is dropped once nothing is left to draw. A label whose text a script sets as the scene
  /// opens is drawn then. False (logged) when the scene cannot be read or built.
  bool PrepareSceneLabels(std::string_view sceneName);
  /// Whether a scene's labels asked for are still being drawn ahead.
  bool preparingSceneLabels() const { return !previews_.empty(); }
  void OnSceneUnloaded() override;
  int overlayOrder() const override { return 1000; }
  void DrawOverlay(const Letterbox& letterbox, DrawList& list) override;

 private:
  struct Press {
    bool active = false;
    Ref<GameObject> pressed;  // receives down / up / click
    Ref<GameObject> dragged;  // receives the drag events
    PointerEventData data;
  };

  std::vector<Canvas*> SortedRootCanvases() const;
  void EndPress(Vector2 screen, bool released);
  void DropPreviews();

  Engine& engine_;
  InputSystem* input_ = nullptr;
  RenderSystem* render_ = nullptr;
  std::unique_ptr<FontCache> fonts_;
  std::vector<Canvas*> canvases_;  // registration order; entries leave in OnDisable
  Press press_;
  bool layoutDue_ = true;  // a frame started since the frame's layout was last made
  long long layoutPasses_ = 0;
  bool preparing_ = false;         // set when a canvas comes on, cleared when nothing is left
  std::uint32_t preparePass_ = 0;  // bumped when a canvas comes on: a new pass over hidden labels
  bool preparationHeld_ = false;
  std::vector<Ref<GameObject>> previews_;  // PrepareSceneLabels' copies, until drawn
  bool canvasCameOn_ = false;              // in this frame: nothing is drawn ahead until the next
};

}  // namespace engine
