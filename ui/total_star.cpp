/*
 * Writes the star total against the most the level list allows, recomputed on each call.
 */
#include "ui/total_star.h"

#include <fmt/format.h>

#include "engine/scene/type_registry.h"
#include "game/game_data_manager.h"
#include "save/save_manager.h"

namespace {

constexpr int kStarsPerLevel = 3;

}  // namespace

DG_REGISTER_COMPONENT(TotalStar, "TotalStar") {
  type.Field("starPercent", &TotalStar::starPercent);
}

void TotalStar::showNum() {
  SaveManager* save = SaveManager::instance.Get();
  GameDataManager* data = GameDataManager::instance.Get();
  // With a source missing, the label keeps its previous text.
  if (!starPercent || save == nullptr || data == nullptr || !data->levelData) {
    return;
  }
  const int levels = static_cast<int>(data->levelData->level.size());
  // 20 stars over 12 levels give "20/36"; UIManager::ShowStarTotal calls calStarNum first so new
  // stars count.
  starPercent->text = fmt::format("{}/{}", save->AllStar(), kStarsPerLevel * levels);
}
