#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

class ChoosePanelItem;

/// The block chooser: one entry per block of ten levels in a scrolling list, each showing
/// whether its block is unlocked and opening the level selector on the block's page.
class NextToWhichPage final : public engine::Component {
 public:
  /// Height in canvas units given to each entry in the scrolling content.
  int EVERYLENGTH = 625;
  /// The entry every block entry is copied from.
  engine::Ref<ChoosePanelItem> chooseItem;
  /// The scrolling content the entries go into.
  engine::Ref<engine::RectTransform> content;
  /// The entries made, block 1 first.
  std::vector<engine::Ref<engine::GameObject>> chooseItemList;
  /// Number of levels.
  int levelCount = 0;
  /// Number of blocks, ceil(levelCount / 10).
  int itemCount = 0;

  void Awake() override;
  void Start() override;
};
