#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// A raw pointer report, as the window layer or a script delivers it.
struct PointerEvent {
  enum class Kind { Down, Move, Up, Cancel };
  Kind kind = Kind::Move;
  /// Design pixels, origin bottom left.
  Vector2 position;
};

/// A scripted touch for tests and autoplay: pointer events on frames counted from the first
/// frame the script plays (frame 0). Built step by step; each step takes one frame:
///   TouchScript().DownAt({540, 400}).MoveThrough({{560, 420}, {600, 450}}).Up()
/// gives Began on frame 0, Moved on frames 1 and 2, Ended on frame 3. Play it with
/// InputSystem::Play.
class TouchScript {
 public:
  struct Step {
    int frame = 0;
    PointerEvent event;
  };

  /// Presses at a screen point on the next free frame.
  TouchScript& DownAt(Vector2 screen);
  /// Presses on the given frame (a frame already taken moves to the next free one).
  TouchScript& DownAt(Vector2 screen, int frame);
  /// Moves to a point on the next frame.
  TouchScript& MoveTo(Vector2 screen);
  /// Moves in a straight line over frames (at least 1), one point a frame, ending on screen.
  TouchScript& MoveTo(Vector2 screen, int frames);
  /// Moves through the points, one a frame.
  TouchScript& MoveThrough(std::initializer_list<Vector2> points);
  TouchScript& MoveThrough(const std::vector<Vector2>& points);
  /// Keeps the pointer where it is for frames (Stationary).
  TouchScript& Hold(int frames);
  /// Releases where the pointer is, on the next frame.
  TouchScript& Up();
  /// Ends the touch as cancelled, on the next frame.
  TouchScript& Cancel();

  const std::vector<Step>& steps() const { return steps_; }
  /// Frames the script spans: the last step's frame plus one.
  int length() const { return cursor_; }
  /// Where the pointer is after the last step.
  Vector2 position() const { return position_; }

 private:
  TouchScript& Add(PointerEvent::Kind kind, Vector2 position, int frame);

  std::vector<Step> steps_;
  int cursor_ = 0;
  Vector2 position_;
};

}  // namespace engine
