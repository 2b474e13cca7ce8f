/*
 * Runs one block entry of the level chooser, from its range text and lock to opening the level
 * selector. OnEnable looks up the selector panel that NextToPage later uses. Start fills in only
 * the range text; the lock and picture wait for a call to ReFreshUI. Whether the block is open is
 * worked out afresh from index and the saved level each time.
 */
#include "ui/choose_panel_item.h"

#include <fmt/format.h>

#include "common/common_tools.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/ui_event.h"
#include "game/game_data_manager.h"
#include "save/save_manager.h"
#include "ui/home_manager.h"
#include "ui/level_selector.h"

DG_REGISTER_COMPONENT(ChoosePanelItem, "ChoosePanelItem") {
  type.Field("index", &ChoosePanelItem::index)
      .Field("levelText", &ChoosePanelItem::levelText)
      .Field("myImage", &ChoosePanelItem::myImage)
      .Field("doneSpr", &ChoosePanelItem::doneSpr)
      .Field("unDoneSpr", &ChoosePanelItem::unDoneSpr)
      .Field("lockObj", &ChoosePanelItem::lockObj);
}
DG_REGISTER_UI_METHOD(ChoosePanelItem, NextToPage);

void ChoosePanelItem::OnEnable() {
  engine::GameObject* canvas = Assets::Scripts::Common::CommonTools::FindSceneRoot(kCanvasName);
  engine::Transform* panel = canvas != nullptr && canvas->activeSelf()
                                 ? canvas->transform().Find(kLevelPanelName)
                                 : nullptr;
  if (panel == nullptr) {
    engine::LogError("ChoosePanelItem: no '{}' under '{}'", kLevelPanelName, kCanvasName);
    return;
  }
  levelPanel = &panel->gameObject();
  levelSelector = panel->gameObject().GetComponent<LevelSelector>();
}

void ChoosePanelItem::Start() {
  RefreshText();
}

int ChoosePanelItem::FirstLevel() const {
  // With ten levels a page, block 3 gives 10 * 3 - 10 = 20, shown to the player as level 21.
  return LevelSelector::kLevelsPerPage * index - LevelSelector::kLevelsPerPage;
}

bool ChoosePanelItem::Locked() const {
  SaveManager* save = SaveManager::instance.Get();
  // Without a save manager the record counts as 0, which leaves block 1 open and later ones
  // locked.
  const int furthest = save != nullptr ? save->Level() : 0;
  // Block 3 starts at 20, so a saved level of 19 keeps it locked and 20 opens it.
  return furthest < FirstLevel();
}

void ChoosePanelItem::RefreshText() {
  if (levelText) {
    levelText->text =
        fmt::format("level {}-{}", FirstLevel() + 1, LevelSelector::kLevelsPerPage * index);
  }
}

void ChoosePanelItem::ReFreshUI() {
  const bool locked = Locked();
  if (myImage) {
    myImage->sprite = locked ? unDoneSpr : doneSpr;
  }
  if (lockObj) {
    lockObj->SetActive(locked);
  }
  if (locked) {
    return;
  }
  GameDataManager* data = GameDataManager::instance.Get();
  engine::Transform* child = transform().Find(kPictureName);
  auto* picture = child != nullptr ? child->gameObject().GetComponent<engine::Image>() : nullptr;
  if (picture == nullptr || data == nullptr || !data->levelData) {
    return;
  }
  const auto& pictures = data->levelData->levelpic;
  // A negative first level, as with index 0, turns into a huge unsigned value and fails the bounds
  // check below.
  const auto first = static_cast<std::size_t>(FirstLevel());
  if (first < pictures.size() && pictures[first]) {
    picture->sprite = pictures[first];
  }
}

void ChoosePanelItem::NextToPage() {
  if (Locked()) {
    engine::Log("No");
    return;
  }
  if (levelSelector) {
    // Pages count from zero, so block 3 opens page 2; it is set before the panel is activated.
    levelSelector->currentPage = index - 1;
  }
  if (levelPanel) {
    levelPanel->SetActive(true);
  }
  ReFreshUI();
  engine::Log("Yes");
  // The selector takes the chooser's place rather than lying over it with a second shade.
  HomeManager* home = HomeManager::instance.Get();
  if (home != nullptr && home->levelCoosePanel) {
    home->levelCoosePanel->SetActive(false);
  }
}
