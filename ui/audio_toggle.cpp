/*
 * Mutes or unmutes an audio source whenever a UI toggle changes, through a listener added in
 * Start.
 */
#include "ui/audio_toggle.h"

#include "engine/core/log.h"
#include "engine/scene/type_registry.h"

namespace {

constexpr float kMutedVolume = 0.0f;
constexpr float kFullVolume = 1.0f;

}  // namespace

DG_REGISTER_COMPONENT(AudioToggle, "AudioToggle") {
  type.Field("toggle", &AudioToggle::toggle).Field("player", &AudioToggle::player);
}

void AudioToggle::Start() {
  engine::Toggle* t = toggle.Get();
  if (t == nullptr) {
    engine::LogError("AudioToggle '{}': no toggle", gameObject().name());
    return;
  }
  // The listener reaches the component through a Ref and does nothing when that yields null.
  engine::Ref<AudioToggle> self(this);
  t->onValueChanged.AddListener([self](bool on) {
    if (AudioToggle* me = self.Get()) {
      me->OnToggle(on);
    }
  });
}

void AudioToggle::OnToggle(bool on) {
  if (engine::AudioSource* source = player.Get()) {
    // Unmuting sets full volume, not the level before muting.
    source->volume = on ? kMutedVolume : kFullVolume;
  }
}
