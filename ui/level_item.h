#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class ShowStar;

/// One entry of the level selector's page: number, picture, lock and best stars.
class LevelItem final : public engine::Component {
 public:
  /// Position on the page, 0 to 9.
  int index = 0;
  /// "Level " and the one-based level number.
  engine::Ref<engine::Text> levelText;
  /// The background; shows doneSpr when unlocked and unDoneSpr when locked.
  engine::Ref<engine::Image> bgImage;
  /// The level's picture.
  engine::Ref<engine::Image> levelImage;
  std::shared_ptr<engine::Sprite> doneSpr;
  std::shared_ptr<engine::Sprite> unDoneSpr;
  /// Shown while the level is locked.
  engine::Ref<engine::GameObject> lockObj;
  /// The best stars, shown while the level is unlocked.
  engine::Ref<ShowStar> star;

  /// Draws the entry for level page * 10 + index; isDone is true for an unlocked level.
  /// A locked entry keeps whatever picture it had.
  void RefreshItem(int page, bool isDone);
};
