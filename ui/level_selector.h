#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

class LevelItem;
class PageProgress;
class TotalStar;

/// The level selector panel: one page of kLevelsPerPage level entries with their pictures,
/// locks and best stars, the page's progress bar and the star total. A tap on an unlocked
/// entry starts that level.
class LevelSelector final : public engine::Component {
 public:
  /// Levels on one page (and in one block of the block chooser).
  static constexpr int kLevelsPerPage = 10;

  /// The star total.
  engine::Ref<TotalStar> totalStar;
  /// The bar of won levels on the page.
  engine::Ref<PageProgress> pageProgress;
  /// Zero-based page shown; the block chooser sets it.
  int currentPage = 0;
  /// Number of pages, ceil(levels / kLevelsPerPage) and at least 1; taken from the level data
  /// whenever the panel opens, so it always matches the levels shipped.
  int maxPage = 1;
  /// The page's entries; the one at position i has index i.
  std::vector<engine::Ref<LevelItem>> itemList;

  /// Redraws every entry of the page from the saved record and the won count of the bar.
  void RefreshItem();
  /// Button sound; one page on unless this is the last; redraws either way.
  void NextPage();
  /// Button sound; one page back unless this is the first; redraws either way.
  void PreviousPage();
  /// Starts the level at position index (0 to 9) of the page when it is unlocked: button
  /// sound, progression start event, game scene. A locked one does nothing.
  void GoToLevel(int index);
  /// Turns to the page of the furthest unlocked level (the last page once every level is
  /// won), where the player most likely goes next.
  void TurnToFurthestPage();
  /// Number of levels in the level data; 0 without a GameDataManager.
  static int LevelCount();

  void OnEnable() override;
};
