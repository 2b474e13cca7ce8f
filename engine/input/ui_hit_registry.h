#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/event_system.h"

namespace engine {

/// Raycast-target rectangles in screen space, each owned by a live object. The simplest
/// PointerHitProvider: enough for widgets that are plain rectangles, and for tests.
class UiHitRegistry final : public PointerHitProvider {
 public:
  /// Adds a target; a higher sortingOrder lies on top, and among equal orders the later
  /// registration does. Returns its id (never 0), or 0 with an error log for a dead owner.
  int Register(Ref<Object> owner, Rect rect, int sortingOrder = 0);
  /// Removes a target; unknown ids are ignored.
  void Unregister(int id);
  /// Moves or resizes a target; false when the id is unknown.
  bool Update(int id, Rect rect);
  /// Restacks a target; false when the id is unknown.
  bool SetSortingOrder(int id, int sortingOrder);

  /// The owner of the topmost target under the point, or nullptr. Targets whose owner is
  /// destroyed, inactive or disabled catch nothing.
  Object* Raycast(Vector2 screen) const;
  bool HitTest(Vector2 screen) const override { return Raycast(screen) != nullptr; }
  /// Registered targets; those of dead owners count until the next Register drops them.
  std::size_t size() const { return targets_.size(); }

 private:
  struct Target {
    int id;
    Ref<Object> owner;
    Rect rect;
    int sortingOrder;
    long long sequence;  // registration order, breaks ties in sortingOrder
  };
  Target* FindTarget(int id);

  std::vector<Target> targets_;
  int nextId_ = 1;
  long long nextSequence_ = 0;
};

}  // namespace engine
