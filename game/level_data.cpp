/*
 * Registers the fields of both data assets and, once a LevelData is loaded, pairs each level with
 * the atlas sprite that bears its file name.
 */
#include "game/level_data.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/render/sprite_atlas.h"

DG_REGISTER_ASSET(LevelData, "LevelData") {
  type.Field("level", &LevelData::level)
      .Field("levelInk", &LevelData::levelInk)
      .Field("levelpicAtlas", &LevelData::levelpicAtlas)
      .Field("levelpic", &LevelData::levelpic);
}

DG_REGISTER_ASSET(InGameData, "InGameData") {
  type.Field("currentLevel", &InGameData::currentLevel);
}

std::string LevelData::PictureName(std::string_view levelPath) {
  return std::filesystem::path(levelPath).stem().string();
}

void LevelData::OnLoaded() {
  if (levelpicAtlas.empty()) {
    return;
  }
  // Drops listed pictures and sizes the list first, so levelpic and level share their indices even
  // when the atlas fails to load.
  levelpic.assign(level.size(), nullptr);
  // A missing atlas is logged by the asset database; the levels stay playable without it.
  const std::shared_ptr<engine::SpriteAtlas> atlas =
      engine::CurrentAssets().Load<engine::SpriteAtlas>(levelpicAtlas);
  if (!atlas) {
    return;
  }
  for (std::size_t i = 0; i < level.size(); ++i) {
    // An empty level slot keeps a null picture and logs nothing.
    if (!level[i]) {
      continue;
    }
    const std::string name = PictureName(level[i]->assetPath());
    levelpic[i] = atlas->GetSprite(name);
    if (!levelpic[i]) {
      // Levels are counted from 1 in the message: index 6 is level 7.
      engine::LogError("LevelData: '{}' has no picture '{}' for level {}", levelpicAtlas, name,
                       i + 1);
    }
  }
}
