#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

/// The game's audio sources, music and five effects, for the whole run, with the music and
/// sound switches. Applies the stored switches when it is created, so muted music never
/// sounds at start.
class AudioManager final : public engine::Component {
 public:
  /// Settings keys of the two switches: 0 or absent = on, anything else = off.
  static constexpr const char* kMusicKey = "Music";
  static constexpr const char* kSoundKey = "Sound";

  /// The live audio manager.
  static inline engine::Ref<AudioManager> instance;

  /// Background music.
  engine::Ref<engine::AudioSource> musicSource;
  /// Played when a level is lost.
  engine::Ref<engine::AudioSource> failAudio;
  /// Played when a level is won.
  engine::Ref<engine::AudioSource> winAudio;
  /// Played when a dog is stung.
  engine::Ref<engine::AudioSource> dogAudio;
  /// Played by the home screen and level selector buttons.
  engine::Ref<engine::AudioSource> buttonAudio;
  /// Played when glass breaks.
  engine::Ref<engine::AudioSource> breakAudio;
  /// 1 = sound effects on, 0 = off; new bees read it for their buzz volume.
  int soundState = 1;
  /// 1 = music on, 0 = off.
  int musicState = 1;

  /// Effects back at volume 1.
  void TurnSoundOn();
  /// Effects at volume 0 (they still play, silently).
  void TurnSoundOff();
  void TurnMusicOn();
  void TurnMusicOff();
  /// Applies the stored "Music" and "Sound" switches.
  void ApplyStoredSwitches();

  /// A second audio manager (brought by a later scene) destroys itself; the first one
  /// becomes the instance, survives scene loads and applies the stored switches.
  void Awake() override;

 private:
  void SetEffectsVolume(float volume);
};
