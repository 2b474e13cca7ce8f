/*
 * Keeps one set of audio sources across scenes and mutes them by volume alone. Awake settles which
 * copy stays, then applies the stored switches; the Turn methods set volumes and record the choice
 * in soundState and musicState. BeeController reads soundState when a bee starts.
 */
#include "game/audio_manager.h"

#include "engine/core/engine.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/prefs.h"

namespace {

constexpr float kOnVolume = 1.0f;
constexpr float kOffVolume = 0.0f;

// An unassigned source is skipped without a message.
void SetVolume(const engine::Ref<engine::AudioSource>& source, float volume) {
  if (engine::AudioSource* s = source.Get()) {
    s->volume = volume;
  }
}

}  // namespace

DG_REGISTER_COMPONENT(AudioManager, "AudioManager") {
  type.Field("musicSource", &AudioManager::musicSource)
      .Field("failAudio", &AudioManager::failAudio)
      .Field("winAudio", &AudioManager::winAudio)
      .Field("dogAudio", &AudioManager::dogAudio)
      .Field("buttonAudio", &AudioManager::buttonAudio)
      .Field("breakAudio", &AudioManager::breakAudio)
      .Field("soundState", &AudioManager::soundState)
      .Field("musicState", &AudioManager::musicState);
}

void AudioManager::Awake() {
  // The search also finds this component, so 1 means it is alone. A duplicate returns before
  // touching instance, which keeps pointing at the first.
  if (engine().FindObjectsOfType<AudioManager>(true).size() > 1) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(gameObject());
  ApplyStoredSwitches();
}

void AudioManager::ApplyStoredSwitches() {
  // The stored value and the state are opposites: a stored 1 mutes the music and leaves musicState
  // at 0.
  if (engine::Prefs::GetInt(kMusicKey) != 0) {
    TurnMusicOff();
  } else {
    TurnMusicOn();
  }
  if (engine::Prefs::GetInt(kSoundKey) != 0) {
    TurnSoundOff();
  } else {
    TurnSoundOn();
  }
}

void AudioManager::SetEffectsVolume(float volume) {
  SetVolume(failAudio, volume);
  SetVolume(dogAudio, volume);
  SetVolume(winAudio, volume);
  SetVolume(buttonAudio, volume);
  SetVolume(breakAudio, volume);
}

void AudioManager::TurnSoundOff() {
  SetEffectsVolume(kOffVolume);
  soundState = 0;
}

void AudioManager::TurnSoundOn() {
  SetEffectsVolume(kOnVolume);
  soundState = 1;
}

void AudioManager::TurnMusicOff() {
  SetVolume(musicSource, kOffVolume);
  musicState = 0;
}

void AudioManager::TurnMusicOn() {
  SetVolume(musicSource, kOnVolume);
  musicState = 1;
}
