/*
 * Builds a timed list of pointer events, at most one a frame, in rising frame order. The builder
 * steps other than Hold end in Add, which stamps the event and moves the cursor past it. Hold
 * moves only the cursor, which leaves a gap of frames with no event.
 */
#include "engine/input/touch_script.h"

#include <algorithm>

namespace engine {

// A frame before the cursor is pushed up to it: with the cursor at 3, a request for frame 1 lands
// on 3, while one for frame 7 stays on 7.
TouchScript& TouchScript::Add(PointerEvent::Kind kind, Vector2 position, int frame) {
  const int at = std::max(frame, cursor_);
  steps_.push_back({at, {kind, position}});
  position_ = position;
  cursor_ = at + 1;
  return *this;
}

TouchScript& TouchScript::DownAt(Vector2 screen) {
  return DownAt(screen, cursor_);
}

TouchScript& TouchScript::DownAt(Vector2 screen, int frame) {
  return Add(PointerEvent::Kind::Down, screen, frame);
}

TouchScript& TouchScript::MoveTo(Vector2 screen) {
  return Add(PointerEvent::Kind::Move, screen, cursor_);
}

TouchScript& TouchScript::MoveTo(Vector2 screen, int frames) {
  const int count = std::max(frames, 1);
  // Saved first, since each MoveTo below changes position_. Going from x 0 to 100 over 4 frames
  // gives 25, 50, 75 and 100.
  const Vector2 from = position_;
  for (int i = 1; i <= count; ++i) {
    // The last point is the target itself, not a rounded lerp of it.
    const Vector2 p =
        i == count ? screen
                   : Vector2::Lerp(from, screen, static_cast<float>(i) / static_cast<float>(count));
    MoveTo(p);
  }
  return *this;
}

TouchScript& TouchScript::MoveThrough(std::initializer_list<Vector2> points) {
  for (Vector2 p : points) {
    MoveTo(p);
  }
  return *this;
}

TouchScript& TouchScript::MoveThrough(const std::vector<Vector2>& points) {
  for (Vector2 p : points) {
    MoveTo(p);
  }
  return *this;
}

TouchScript& TouchScript::Hold(int frames) {
  cursor_ += std::max(frames, 0);
  return *this;
}

TouchScript& TouchScript::Up() {
  return Add(PointerEvent::Kind::Up, position_, cursor_);
}

TouchScript& TouchScript::Cancel() {
  return Add(PointerEvent::Kind::Cancel, position_, cursor_);
}

}  // namespace engine
