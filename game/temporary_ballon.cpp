/*
 * Compares the tag of whatever the balloon hits with a fixed list and destroys the balloon's
 * object on the first match; other contacts leave it alone.
 */
#include "game/temporary_ballon.h"

#include <array>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/physics/collision_2d.h"
#include "engine/scene/type_registry.h"

namespace {

constexpr std::array<std::string_view, 3> kBurstingTags = {"Bee", "Spike", "ThornBall"};

}  // namespace

DG_REGISTER_COMPONENT(TemporaryBallon, "TemporaryBallon") {}

void TemporaryBallon::OnCollisionEnter2D(const engine::Collision2D& collision) {
  for (std::string_view tag : kBurstingTags) {
    if (collision.CompareTag(tag)) {
      engine::Destroy(gameObject());
      return;
    }
  }
}
