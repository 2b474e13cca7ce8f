/*
 * Sends a copy of a coin flying to a target: it appears scattered around the start, moves and
 * shrinks in two tweens run together, and is destroyed on completion before the landed callback
 * runs.
 */
#include "ui/coin_move.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/scene/prefab.h"
#include "engine/tween/tween.h"

engine::GameObject& LaunchCoin(engine::GameObject& coin, const engine::Transform& from,
                               engine::Transform& to, std::function<void()> landed) {
  const engine::Vector3 p = from.position();
  const int dx = engine::Random::Range(-kCoinScatter, kCoinScatter);
  const int dy = engine::Random::Range(-kCoinScatter, kCoinScatter);
  engine::GameObject& copy = engine::Instantiate(
      coin, engine::Vector3{p.x + static_cast<float>(dx), p.y + static_cast<float>(dy), p.z}, 0.0f);
  copy.transform().SetParent(&to, true);
  // Starts at double size, which the scale tween brings down to 1.
  copy.transform().SetLocalScale({2.0f, 2.0f, 2.0f});
  copy.SetActive(true);
  // The Ref is tested on completion in case the copy is already gone; landed is called either way.
  engine::Ref<engine::GameObject> flying = &copy;
  engine::Tween::Group(
      {engine::Tween::Move(copy.transform(), to.position(), kCoinFlightTime),
       engine::Tween::Scale(copy.transform(), engine::Vector3::One(), kCoinShrinkTime)})
      .OnComplete([flying, landed = std::move(landed)] {
        if (flying) {
          engine::Destroy(*flying);
        }
        if (landed) {
          landed();
        }
      });
  return copy;
}
