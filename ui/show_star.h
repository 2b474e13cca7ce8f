#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

/// A row of up to three stars (the win page's result, a level tile's best).
class ShowStar final : public engine::Component {
 public:
  engine::Ref<engine::GameObject> starOne;
  engine::Ref<engine::GameObject> starTwo;
  engine::Ref<engine::GameObject> starThree;

  /// 1, 2 or 3 stars on; any other number hides all three. 1 and 2 only switch stars on,
  /// so a reused row is cleared with Show(0) first.
  void Show(int num);
  /// Switches the first star on.
  void ShowOne();
  /// Switches the first two stars on.
  void ShowTwo();
  /// Switches all three stars on.
  void ShowThree();
  /// Hides all three stars.
  void NotShow();
};
