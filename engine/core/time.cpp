/*
 * Reads and writes the TimeState of the current Engine, fetched again on each call. While
 * inFixedStep is set, deltaTime and time answer with the fixed-step values, so the same game code
 * works in both kinds of update.
 */
#include "engine/core/time.h"

#include "engine/core/engine.h"

namespace engine {
namespace {

TimeState& State() {
  return Engine::Current().time();
}

}  // namespace

float Time::deltaTime() {
  const TimeState& t = State();
  return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() {
  return State().unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
  return State().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
  // A zero, negative or NaN step fails this test and leaves the previous step in place.
  if (seconds > 0.0f) {
    State().fixedDeltaTime = seconds;
  }
}
double Time::time() {
  const TimeState& t = State();
  return t.inFixedStep ? t.fixedTime : t.time;
}
double Time::unscaledTime() {
  return State().unscaledTime;
}
double Time::realtimeSinceStartup() {
  return State().realtimeSinceStartup;
}
float Time::timeScale() {
  return State().timeScale;
}
void Time::SetTimeScale(float scale) {
  // Negative scales are stored as 0, so scaled time can pause but not run backwards.
  State().timeScale = scale < 0.0f ? 0.0f : scale;
}
long long Time::frameCount() {
  return State().frameCount;
}
int Time::targetFrameRate() {
  return State().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
  State().targetFrameRate = fps;
}

}  // namespace engine
