#pragma once

#include <bitset>
#include <cstddef>
#include <deque>
#include <map>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/math.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/input/touch_script.h"
#include "engine/input/ui_hit_registry.h"

namespace engine {

/// The touch and key model behind Input. Raw reports are queued as they arrive and turned
/// into per-frame state once a frame, in OnFrameStart, so every component of a frame sees
/// the same phases. A press and its release between two frames still give one Began frame
/// and one Ended frame. Add it with engine.AddSystem<InputSystem>() before systems that read
/// input.
///
/// The window layer feeds it on the main thread, between frames, with positions already
/// mapped to design pixels (ScreenState, origin bottom left, letterbox applied). Mouse:
/// left button down/up, motion and the wheel; touch: finger down/up/motion of the first
/// finger. There is one pointer, so a mouse and a finger must not both report at once.
class InputSystem final : public EngineSystem {
 public:
  InputSystem();
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  // ---- raw reports from the window layer ----

  /// The pointer (left button or first finger) went down.
  void PushPointerDown(Vector2 position);
  /// The pointer moved; while it is up this only moves the hover point (mousePosition).
  void PushPointerMove(Vector2 position);
  /// The pointer went up.
  void PushPointerUp(Vector2 position);
  /// The platform took the touch away (focus lost, gesture taken): it ends as Canceled.
  void PushPointerCancel(Vector2 position);
  /// The mouse wheel turned, in notches (see Input::mouseScrollDelta); the turns reported
  /// between two frames add up.
  void PushScroll(Vector2 notches);
  /// A key went down; repeats while it is held are ignored.
  void PushKeyDown(Key key);
  /// A key went up.
  void PushKeyUp(Key key);

  // ---- scripted touches ----

  /// Schedules a script to start on the next frame, or after the last scheduled event if
  /// scripts are still pending. Returns the frame of its first step.
  long long Play(const TouchScript& script);
  /// Delivers a pointer event at the start of the given frame (see frame()); a frame already
  /// begun delivers it on the next one.
  void Schedule(long long frame, PointerEvent event);
  /// Frames begun since the system was created; inside a frame, that frame's number.
  long long frame() const { return frame_; }
  /// The next frame, or the one after the last scheduled event if later: where a script fits.
  long long NextFreeFrame() const;
  /// True when no scheduled or queued pointer event is waiting.
  bool PointerIdle() const { return scheduled_.empty() && pointerQueue_.empty(); }

  // ---- state of the current frame ----

  int touchCount() const { return touching_ ? 1 : 0; }
  /// The touch at index, or an absent touch (phase Canceled) with an error log.
  Touch GetTouch(int index) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButton(int button) const;
  bool GetMouseButtonUp(int button) const;
  /// The touch's position while held, else the last reported pointer position.
  Vector2 pointerPosition() const { return touching_ ? touch_.position : hover_; }
  /// The wheel's turn this frame, in notches.
  Vector2 scrollDelta() const { return scroll_; }
  bool GetKeyDown(Key key) const;
  bool GetKey(Key key) const;
  bool GetKeyUp(Key key) const;

  // ---- pointer over UI ----

  /// The rectangle registry, always registered as a provider.
  UiHitRegistry& uiHits() { return uiHits_; }
  /// Adds a provider; the caller keeps it alive until RemoveHitProvider.
  void AddHitProvider(const PointerHitProvider& provider);
  void RemoveHitProvider(const PointerHitProvider& provider);
  /// Whether any provider has a target under the screen point.
  bool IsOverUi(Vector2 screen) const;

  /// Turns the reports queued since the last frame into this frame's state.
  void OnFrameStart() override;

 private:
  struct KeyEvent {
    Key key;
    bool down;
  };
  struct PointerFrame {
    bool began = false;
    bool ended = false;
  };
  static constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

  void DeliverScheduled();
  void AdvancePointer();
  /// Applies one report; false when it must wait for the next frame.
  bool ApplyPointer(const PointerEvent& event, PointerFrame& step);
  void AdvanceKeys();

  std::multimap<long long, PointerEvent> scheduled_;
  std::deque<PointerEvent> pointerQueue_;
  std::deque<KeyEvent> keyQueue_;
  long long frame_ = 0;
  bool touching_ = false;
  Touch touch_;
  Vector2 hover_;
  Vector2 scrollQueued_;
  Vector2 scroll_;
  std::bitset<kKeyCount> keyHeld_;
  std::bitset<kKeyCount> keyPressed_;
  std::bitset<kKeyCount> keyReleased_;
  UiHitRegistry uiHits_;
  std::vector<const PointerHitProvider*> hitProviders_;
};

}  // namespace engine
