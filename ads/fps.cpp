/*
 * Averages frame rates over intervals of real time, so the game's time scale does not affect the
 * reading; the label keeps the last result until the next interval ends.
 */
#include "ads/fps.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/text.h"

DG_REGISTER_COMPONENT(FPS, "FPS") {
  type.Field("fpsText", &FPS::fpsText);
  type.Field("updateInterval", &FPS::updateInterval);
}

void FPS::Start() {
  if (gameObject().transform().parent() == nullptr) {
    engine::DontDestroyOnLoad(gameObject());
  }
  timeRemaining = updateInterval;
  lastSample = static_cast<float>(engine::Time::realtimeSinceStartup());
}

void FPS::Update() {
  const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
  const float d = now - lastSample;
  // The first frame shares its instant with Start: it has no rate and is not counted.
  if (d > 0.0f) {
    frames += 1.0f;
    lastSample = now;
    timeRemaining -= d;
    // Rates are averaged, not times: frames of 0.01 s and 0.04 s give (100 + 25) / 2 = 62.5, not
    // 40.
    accumulated += 1.0f / d;
    if (timeRemaining <= 0.0f) {
      fps = accumulated / frames;
      accumulated = 0.0f;
      frames = 0.0f;
      timeRemaining = updateInterval;
    }
  }
  if (fpsText) {
    fpsText->text = fmt::format("FPS:{:.2f}", fps);
  }
}
