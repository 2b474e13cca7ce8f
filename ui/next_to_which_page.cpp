/*
 * Fills a scrolling list with one entry per block of levels, copied from a template. Awake counts
 * the blocks and sizes the content, and Start, which depends on that count, makes the entries and
 * then draws them.
 */
#include "ui/next_to_which_page.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/prefab.h"
#include "engine/scene/type_registry.h"
#include "ui/choose_panel_item.h"
#include "ui/level_selector.h"

DG_REGISTER_COMPONENT(NextToWhichPage, "NextToWhichPage") {
  type.Field("EVERYLENGTH", &NextToWhichPage::EVERYLENGTH)
      .Field("chooseItem", &NextToWhichPage::chooseItem)
      .Field("content", &NextToWhichPage::content);
}

void NextToWhichPage::Awake() {
  levelCount = LevelSelector::LevelCount();
  // Rounds up so a part-filled block gets an entry: 23 levels give 3 blocks, and at the default
  // height a content 1875 units tall.
  itemCount = (levelCount + LevelSelector::kLevelsPerPage - 1) / LevelSelector::kLevelsPerPage;
  if (content) {
    content->sizeDelta = {0.0f, static_cast<float>(EVERYLENGTH * itemCount)};
  }
}

void NextToWhichPage::Start() {
  if (!chooseItem || !content) {
    engine::LogError("NextToWhichPage: the entry template or the content is not set");
    return;
  }
  for (int k = 1; k <= itemCount; ++k) {
    ChoosePanelItem& entry = engine::Instantiate(*chooseItem, &content->transform());
    // Blocks are numbered from 1, unlike the selector's pages, which start at 0. The number is set
    // before the entry is drawn below.
    entry.index = k;
    entry.gameObject().SetActive(true);
    chooseItemList.push_back(&entry.gameObject());
  }
  for (const engine::Ref<engine::GameObject>& object : chooseItemList) {
    if (object) {
      if (auto* entry = object->GetComponent<ChoosePanelItem>()) {
        entry->ReFreshUI();
      }
    }
  }
}
