/*
 * Ends the level when the dog is stung or touches a deadly object. Both paths write the game-over
 * state directly into the shared GameController, but only the contact path removes the dog.
 */
#include "game/dog_controller.h"

#include <array>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/serialization.h"
#include "game/audio_manager.h"
#include "game/game_controller.h"
#include "game/skin_manager.h"
#include "game/tags.h"

namespace {

constexpr std::array<std::string_view, 4> kDeadlyTags = {Tags::Lava, Tags::Water, Tags::Spike,
                                                         Tags::ThornBall};

void SetGameOver() {
  // With no live controller the state change is skipped, while the callers' sound, animation or
  // effect still runs.
  if (GameController* controller = GameController::instance.Get()) {
    controller->currentState = GameController::STATE::GAMEOVER;
  }
}

}  // namespace

DG_REGISTER_COMPONENT(DogController, "DogController") {
  type.Field("deathVfx", &DogController::deathVfx);
}

void DogController::Hurt() {
  if (AudioManager* audio = AudioManager::instance.Get()) {
    if (engine::AudioSource* cry = audio->dogAudio.Get()) {
      cry->Play();
    }
  }
  if (SkinManager* skin = GetComponent<SkinManager>()) {
    skin->isHurt = true;
  }
  SetGameOver();
}

void DogController::OnCollisionEnter2D(const engine::Collision2D& collision) {
  bool deadly = false;
  for (std::string_view tag : kDeadlyTags) {
    deadly = deadly || collision.CompareTag(tag);
  }
  if (!deadly || dying_) {
    return;
  }
  // Set before the effect spawns, so if lava and a spike are hit in one step, the second call
  // returns above and spawns nothing.
  dying_ = true;
  SetGameOver();
  if (deathVfx) {
    engine::Instantiate(*deathVfx, transform().position(), 0.0f);
  }
  engine::Destroy(gameObject());
}
