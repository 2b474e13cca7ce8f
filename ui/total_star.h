#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

/// The player's star total out of three per level ("40/150").
class TotalStar final : public engine::Component {
 public:
  engine::Ref<engine::Text> starPercent;

  /// Shows the saved star total, "/", and three times the number of levels.
  void showNum();
};
