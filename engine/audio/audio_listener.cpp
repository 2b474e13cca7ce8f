/*
 * Holds the process-wide listener settings in one function-local static, so they can be read and
 * set with or without an audio system. A setter stores its changed value first, then has the
 * current AudioSystem, if there is one, apply the whole state again.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"
#include "engine/core/math.h"

namespace engine {
namespace {

struct ListenerState {
  float volume = 1.0f;
  bool paused = false;
  bool focusMuted = false;
};

ListenerState& State() {
  static ListenerState state;
  return state;
}

void Apply() {
  if (AudioSystem* system = AudioSystem::Current()) {
    system->ApplyListener();
  }
}

}  // namespace

float AudioListener::volume() {
  return State().volume;
}

void AudioListener::SetVolume(float volume) {
  const float clamped = Clamp01(volume);
  // Compared after clamping: SetVolume(1.5) at volume 1 is no change and costs no mixer calls.
  if (clamped == State().volume) {
    return;
  }
  State().volume = clamped;
  Apply();
}

bool AudioListener::pause() {
  return State().paused;
}

void AudioListener::SetPause(bool paused) {
  if (paused == State().paused) {
    return;
  }
  State().paused = paused;
  Apply();
}

bool AudioListener::focusMuted() {
  return State().focusMuted;
}

void AudioListener::SetFocusMuted(bool muted) {
  if (muted == State().focusMuted) {
    return;
  }
  State().focusMuted = muted;
  Apply();
}

void AudioListener::Reset() {
  State() = ListenerState{};
  Apply();
}

}  // namespace engine
