#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class LevelSelector;

/// One entry of the block chooser: block index covers the levels numbered 10 * index - 9 to
/// 10 * index. Shows its range, its first level's picture and whether it is unlocked.
class ChoosePanelItem final : public engine::Component {
 public:
  /// Root object the level selector panel hangs under, and the panel's name.
  static constexpr const char* kCanvasName = "Canvas_Home";
  static constexpr const char* kLevelPanelName = "LevelPanel";
  /// Child whose image shows the block's first level.
  static constexpr const char* kPictureName = "LevelPic";

  /// One-based block number, set by the block chooser.
  int index = 0;
  /// "level 21-30".
  engine::Ref<engine::Text> levelText;
  /// The background; shows doneSpr when unlocked and unDoneSpr when locked.
  engine::Ref<engine::Image> myImage;
  std::shared_ptr<engine::Sprite> doneSpr;
  std::shared_ptr<engine::Sprite> unDoneSpr;
  /// Shown while the block is locked.
  engine::Ref<engine::GameObject> lockObj;
  /// The level selector panel and its selector, found when the entry is enabled.
  engine::Ref<engine::GameObject> levelPanel;
  engine::Ref<LevelSelector> levelSelector;

  /// The range text.
  void RefreshText();
  /// Opens the level selector on this block's page in the block chooser's place when the
  /// block is unlocked ("Yes"), else logs "No" and does nothing.
  void NextToPage();
  /// Shows the lock, or the first level's picture, from the saved record.
  void ReFreshUI();

  void OnEnable() override;
  void Start() override;

 private:
  /// Zero-based index of the block's first level.
  int FirstLevel() const;
  bool Locked() const;
};
