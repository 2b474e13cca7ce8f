/*
 * Breaks a pane in two timed steps after its first hit by a listed tag. The collision handler
 * starts the coroutine, which ends by destroying the object.
 */
#include "game/glass.h"

#include <array>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/physics/collision_2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/type_registry.h"
#include "game/audio_manager.h"

namespace {

constexpr std::array<std::string_view, 3> kBreakingTags = {"Dog", "Bee", "Line"};

void PlayBreakSound() {
  AudioManager* audio = AudioManager::instance.Get();
  if (audio != nullptr && audio->breakAudio) {
    audio->breakAudio->Play();
  }
}

}  // namespace

DG_REGISTER_COMPONENT(Glass, "Glass") {
  type.Field("breakingSprite", &Glass::breakingSprite);
}

void Glass::Start() {
  mSprite = GetComponent<engine::SpriteRenderer>();
}

void Glass::OnCollisionEnter2D(const engine::Collision2D& collision) {
  if (isBreaking) {
    return;
  }
  for (std::string_view tag : kBreakingTags) {
    if (collision.CompareTag(tag)) {
      // Set before the coroutine starts, so further hits during the two waits cannot start a
      // second sequence.
      isBreaking = true;
      StartCoroutine(Breaking());
      return;
    }
  }
}

engine::Routine Glass::Breaking() {
  co_await engine::WaitForSeconds{kBreakStepSeconds};
  PlayBreakSound();
  // Without a renderer only the cracked look is skipped; the sounds and the removal still follow.
  if (mSprite) {
    mSprite->sprite = breakingSprite;
  }
  co_await engine::WaitForSeconds{kBreakStepSeconds};
  PlayBreakSound();
  engine::Destroy(gameObject());
}
