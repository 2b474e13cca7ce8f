/*
 * Moves an object between two markers with a coroutine that advances it once a frame, rests at
 * each end and then swaps the markers. Start places the object on the first marker before starting
 * the routine, and does neither if a marker is missing.
 */
#include "app/samples/marker_shuttle.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/type_registry.h"

namespace samples {

DG_REGISTER_COMPONENT(MarkerShuttle, "MarkerShuttle") {
  type.Field("from", &MarkerShuttle::from)
      .Field("to", &MarkerShuttle::to)
      .Field("speed", &MarkerShuttle::speed)
      .Field("pause", &MarkerShuttle::pause);
}

void MarkerShuttle::Start() {
  if (!from || !to) {
    engine::LogError("MarkerShuttle on '{}' needs both markers", gameObject().name());
    return;
  }
  transform().SetPosition(from->position());
  StartCoroutine(Shuttle());
}

engine::Routine MarkerShuttle::Shuttle() {
  while (from && to) {
    // Read once per leg, so a marker that moves meanwhile is not followed until a later leg.
    const engine::Vector3 target = to->position();
    while (engine::Vector3::Distance(transform().position(), target) > 1e-4f) {
      const engine::Vector3 here = transform().position();
      const float step = speed * engine::Time::deltaTime();
      const float left = engine::Vector3::Distance(here, target);
      // Lands exactly on the target when the rest is no longer than the step: at speed 2 a 0.1
      // second frame covers 0.2, so 0.15 left snaps instead of overshooting. The loop condition
      // keeps left above zero for the division.
      transform().SetPosition(left <= step ? target : here + (target - here) * (step / left));
      co_await engine::NextFrame{};
    }
    ++arrivals;
    engine::Log("sample: reached '{}' ({} arrivals)", to->gameObject().name(), arrivals);
    // Exchanges the public references themselves, so from is always the marker just reached when
    // the next leg begins.
    std::swap(from, to);
    co_await engine::WaitForSeconds{pause};
  }
}

}  // namespace samples
