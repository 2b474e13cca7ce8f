/*
 * Spawns bees one at a time on a timer. Update gates on the GameController's state and the number
 * still to release, CreateNewBee places a bee near the hive and sets it moving, and DrawNextDelay
 * picks the next interval.
 */
#include "game/bee_cellular.h"

#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/type_registry.h"
#include "game/bee_controller.h"
#include "game/game_controller.h"

namespace {

// A new bee is turned as by the quaternion (0, 0, 0.8, 1) once normalised: 2 atan(0.8).
const float kSpawnRotationDegrees = 2.0f * std::atan(0.8f) * 180.0f / std::numbers::pi_v<float>;

}  // namespace

DG_REGISTER_COMPONENT(BeeCellular, "BeeCellular") {
  type.Field("beeTotalInCell", &BeeCellular::beeTotalInCell)
      .Field("genDelay", &BeeCellular::genDelay)
      .Field("bee", &BeeCellular::bee);
}

void BeeCellular::Start() {
  DrawNextDelay();
}

void BeeCellular::DrawNextDelay() {
  // With genDelay 1 the wait falls between 0.5 and 1.5 seconds.
  currentGenDelay = genDelay + engine::Random::Range(-kDelayJitter, kDelayJitter);
}

void BeeCellular::Update() {
  const GameController* controller = GameController::instance.Get();
  if (controller == nullptr) {
    return;
  }
  const GameController::STATE state = controller->currentState;
  // genTimer keeps its value while paused, so the wait resumes where it stopped.
  if (state == GameController::STATE::DRAWING || state == GameController::STATE::GAMEOVER) {
    return;
  }
  if (currentBeeTotal >= beeTotalInCell) {
    return;
  }
  genTimer += engine::Time::deltaTime();
  if (genTimer < currentGenDelay) {
    return;
  }
  genTimer = 0.0f;
  CreateNewBee();
}

void BeeCellular::CreateNewBee() {
  // Counted before the template check, so a hive without a template logs beeTotalInCell errors and
  // then stops.
  ++currentBeeTotal;
  if (!bee) {
    engine::LogError("BeeCellular '{}': no bee template", gameObject().name());
    DrawNextDelay();
    return;
  }
  const engine::Vector2 offset = engine::Random::insideUnitCircle() * kSpawnRadius;
  const engine::Vector3 here = transform().position();
  engine::GameObject* spawned = engine::Instantiate(
      *bee, {here.x + offset.x, here.y + offset.y, here.z}, kSpawnRotationDegrees);
  if (spawned != nullptr) {
    if (BeeController* controller = spawned->GetComponent<BeeController>()) {
      // BeeController::Awake resets the state to WAIT, so MOVE has to be set after the bee is
      // created.
      controller->currentState = BeeController::STATE::MOVE;
    }
  }
  DrawNextDelay();
}
