/*
 * Fills a place in the level with an instance of its prefab on waking; if the prefab is missing or
 * cannot be instantiated, it logs the object's name and carries on.
 */
#include "game/level_piece.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/prefab.h"
#include "engine/scene/type_registry.h"

DG_REGISTER_COMPONENT(LevelPiece, "LevelPiece") {
  type.Field("prefab", &LevelPiece::prefab);
}

void LevelPiece::Awake() {
  if (!prefab) {
    engine::LogError("LevelPiece '{}': no prefab to place", gameObject().name());
    return;
  }
  if (engine::Instantiate(*prefab, &transform()) == nullptr) {
    engine::LogError("LevelPiece '{}': the prefab could not be placed", gameObject().name());
  }
}
