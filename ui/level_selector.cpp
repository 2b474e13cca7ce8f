/*
 * Pages through the levels ten at a time and starts the one tapped. The saved furthest level and
 * the level count together decide what is unlocked, both when a page is drawn and when a tap
 * arrives. Page turns change currentPage first and then redraw the whole page, entries and
 * progress bar alike. The star total is refreshed only when the panel is enabled.
 */
#include "ui/level_selector.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/ui_event.h"
#include "game/audio_manager.h"
#include "game/game_data_manager.h"
#include "save/save_manager.h"
#include "sdk/analytics/game_analytics.h"
#include "ui/level_item.h"
#include "ui/page_progress.h"
#include "ui/total_star.h"

namespace {

constexpr const char* kLevelScene = "Level";
constexpr const char* kProgressionName = "Level_{}";

void PlayButtonSound() {
  AudioManager* audio = AudioManager::instance.Get();
  if (audio != nullptr && audio->buttonAudio) {
    audio->buttonAudio->Play();
  }
}

// Zero-based; without a save manager only the first level counts as unlocked.
int FurthestLevel() {
  SaveManager* save = SaveManager::instance.Get();
  return save != nullptr ? save->Level() : 0;
}

int PageCount() {
  const int levels = LevelSelector::LevelCount();
  // Rounds up: 23 levels give (23 + 9) / 10 = 3 pages. No levels would give 0, so the floor of 1
  // keeps maxPage - 1 a valid page number for the clamp in TurnToFurthestPage.
  return std::max(1, (levels + LevelSelector::kLevelsPerPage - 1) / LevelSelector::kLevelsPerPage);
}

}  // namespace

DG_REGISTER_COMPONENT(LevelSelector, "LevelSelector") {
  type.Field("totalStar", &LevelSelector::totalStar)
      .Field("pageProgress", &LevelSelector::pageProgress)
      .Field("currentPage", &LevelSelector::currentPage)
      .Field("itemList", &LevelSelector::itemList);
}
DG_REGISTER_UI_METHOD(LevelSelector, RefreshItem);
DG_REGISTER_UI_METHOD(LevelSelector, NextPage);
DG_REGISTER_UI_METHOD(LevelSelector, PreviousPage);
DG_REGISTER_UI_METHOD(LevelSelector, GoToLevel);

int LevelSelector::LevelCount() {
  GameDataManager* data = GameDataManager::instance.Get();
  return data != nullptr && data->levelData ? static_cast<int>(data->levelData->level.size()) : 0;
}

void LevelSelector::OnEnable() {
  maxPage = PageCount();
  RefreshItem();
  if (totalStar) {
    totalStar->showNum();
  }
}

void LevelSelector::RefreshItem() {
  const int furthest = FurthestLevel();
  const int levels = LevelCount();
  int won = 0;
  for (std::size_t i = 0; i < itemList.size(); ++i) {
    LevelItem* item = itemList[i].Get();
    const int n = currentPage * kLevelsPerPage + static_cast<int>(i);
    // An entry past the last level has no level behind it: it shows locked.
    const bool unlocked = n <= furthest && n < levels;
    if (item != nullptr) {
      item->RefreshItem(currentPage, unlocked);
    }
    // The furthest level is open but not yet won. With furthest at 23 of 40 levels, page 2 unlocks
    // 20 to 23 and counts three wins.
    if (unlocked && n < furthest) {
      ++won;
    }
  }
  if (pageProgress) {
    pageProgress->RefreshProgress(won);
  }
}

void LevelSelector::TurnToFurthestPage() {
  maxPage = PageCount();
  // Once all levels are won the furthest number can equal the level count: 30 of 30 gives page 3,
  // which is clamped to 2, the last.
  currentPage = std::clamp(FurthestLevel() / kLevelsPerPage, 0, maxPage - 1);
  // While the panel is hidden only the page is set; OnEnable draws it when the panel opens. The
  // home screen relies on this by turning the page before showing the panel.
  if (isActiveAndEnabled()) {
    RefreshItem();
  }
}

void LevelSelector::NextPage() {
  PlayButtonSound();
  // Counted again here, so the limit does not depend on an earlier OnEnable.
  maxPage = PageCount();
  if (currentPage < maxPage - 1) {
    ++currentPage;
  }
  RefreshItem();
}

void LevelSelector::PreviousPage() {
  PlayButtonSound();
  if (currentPage >= 1) {
    --currentPage;
  }
  RefreshItem();
}

void LevelSelector::GoToLevel(int index) {
  const int n = currentPage * kLevelsPerPage + index;
  // The same two limits as in RefreshItem, so a tap is accepted just where the entry is drawn
  // unlocked. The test comes before the button sound, which keeps a locked entry silent.
  if (n > FurthestLevel() || n >= LevelCount()) {
    return;
  }
  GameDataManager* data = GameDataManager::instance.Get();
  if (data == nullptr) {
    engine::LogError("LevelSelector: no GameDataManager; start from the boot scene");
    return;
  }
  PlayButtonSound();
  data->currentLevel = n;
  // The log line carries the zero-based number and the analytics event the one-based one: level 23
  // is logged as "Level_23" and reported as "Level_24".
  engine::Log(fmt::format(kProgressionName, n));
  sdk::GameAnalytics::NewProgressionEvent(sdk::ProgressionStatus::Start,
                                          fmt::format(kProgressionName, n + 1));
  engine::Scenes(engine::Engine::Current()).LoadScene(kLevelScene);
}
