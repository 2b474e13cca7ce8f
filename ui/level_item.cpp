/*
 * Draws one entry of the level selector from a page number and an unlocked flag that the caller
 * has already worked out. Page and position combine into a zero-based level that indexes the
 * pictures, while the label and the saved stars use that number plus one. Picture and stars are
 * read from the live managers on each refresh, so the entry caches no level of its own.
 */
#include "ui/level_item.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/scene/type_registry.h"
#include "game/game_data_manager.h"
#include "save/save_manager.h"
#include "ui/level_selector.h"
#include "ui/show_star.h"

namespace {

constexpr const char* kLevelPrefix = "Level ";

void SetShown(engine::GameObject* object, bool shown) {
  if (object != nullptr) {
    object->SetActive(shown);
  }
}

/// The level's picture, or nullptr when the level data has none for it.
std::shared_ptr<engine::Sprite> LevelPicture(int level) {
  GameDataManager* data = GameDataManager::instance.Get();
  if (data == nullptr || !data->levelData || level < 0) {
    return nullptr;
  }
  const auto& pictures = data->levelData->levelpic;
  // With 20 pictures, level 23 gives null, and the caller then leaves the entry's picture as it
  // is.
  return static_cast<std::size_t>(level) < pictures.size() ? pictures[level] : nullptr;
}

}  // namespace

DG_REGISTER_COMPONENT(LevelItem, "LevelItem") {
  type.Field("index", &LevelItem::index)
      .Field("levelText", &LevelItem::levelText)
      .Field("bgImage", &LevelItem::bgImage)
      .Field("levelImage", &LevelItem::levelImage)
      .Field("doneSpr", &LevelItem::doneSpr)
      .Field("unDoneSpr", &LevelItem::unDoneSpr)
      .Field("lockObj", &LevelItem::lockObj)
      .Field("star", &LevelItem::star);
}

void LevelItem::RefreshItem(int page, bool isDone) {
  // Page 2, index 3 is level 23, labelled "Level 24".
  const int level = page * LevelSelector::kLevelsPerPage + index;
  if (levelText) {
    levelText->text = fmt::format("{}{}", kLevelPrefix, level + 1);
  }
  if (bgImage) {
    bgImage->sprite = isDone ? doneSpr : unDoneSpr;
  }
  SetShown(lockObj.Get(), !isDone);
  SetShown(star ? &star->gameObject() : nullptr, isDone);
  // The star object has just been hidden, so the count it still holds from an earlier page is not
  // seen.
  if (!isDone) {
    return;
  }
  if (std::shared_ptr<engine::Sprite> picture = LevelPicture(level); picture && levelImage) {
    levelImage->sprite = std::move(picture);
  }
  if (star) {
    star->Show(0);
    // Stars are looked up by the one-based number; without a save manager the entry shows zero.
    SaveManager* save = SaveManager::instance.Get();
    star->Show(save != nullptr ? save->GetLevelStar(level + 1) : 0);
  }
}
