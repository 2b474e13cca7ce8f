#include "game/level_data.h"

DG_REGISTER_ASSET(LevelData, "LevelData") {
  type.Field("level", &LevelData::level).Field("levelInk", &LevelData::levelInk);
}

DG_REGISTER_ASSET(InGameData, "InGameData") {
  type.Field("currentLevel", &InGameData::currentLevel);
}
