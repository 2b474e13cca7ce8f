#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/component.h"

namespace engine {

class AudioClip;

/// Plays a clip. Whether it is playing follows the clip's length on the source's own clock,
/// which runs in real (unscaled) seconds from the frame after Play and stops while the
/// source or AudioListener is paused; so it reads the same with a device, without one and
/// in headless runs. The mixer, when there is one, sounds along. A muted source (mute, or
/// volume 0) still plays, silently. Clips that stream (AudioClip::streamed) go through the
/// mixer's single streaming slot: the newest streamed play takes it, older ones go on silently.
class AudioSource final : public Component {
 public:
  /// The clip Play starts; changing it does not touch a play in progress.
  std::shared_ptr<AudioClip> clip;
  /// 0..1; read every frame, so changes reach sounds already playing.
  float volume = 1.0f;
  /// Plays the clip again and again until Stop; turning it off ends the play with the
  /// current round.
  bool loop = false;
  /// Play whenever the source becomes enabled and active.
  bool playOnAwake = true;
  /// Silences without stopping.
  bool mute = false;

  /// Starts the clip from its beginning; a play in progress restarts.
  void Play();
  /// Ends the play and any one-shots.
  void Stop();
  /// Holds the play (and one-shots) where it is; isPlaying is false until UnPause.
  void Pause();
  void UnPause();
  /// Plays another clip once over whatever plays, at volume times volumeScale; it does not
  /// count for isPlaying.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
  /// True from Play until the clip's end (never, when looping), Stop or Pause.
  bool isPlaying() const { return playing_ && !paused_; }
  /// Seconds into the clip (into the current round when looping); 0 when not playing.
  float time() const;

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  struct OneShot {
    AudioVoice voice;
    float volumeScale = 1.0f;
    std::shared_ptr<AudioClip> clip;  // kept while it sounds: freeing a clip halts it
  };

  float EffectiveVolume() const;
  bool CanPlay(const char* what) const;
  void StartMainVoice(AudioSystem& system);
  void SyncVoices(AudioSystem& system);
  void AdvanceClock();
  void Finish();

  std::shared_ptr<AudioClip> playingClip_;  // kept: the mixer reads its samples
  bool playing_ = false;
  bool paused_ = false;
  double elapsed_ = 0.0;
  long long startFrame_ = 0;
  AudioVoice voice_;
  bool voiceLoops_ = false;
  int voiceGeneration_ = 0;
  float appliedVolume_ = -1.0f;
  std::vector<OneShot> oneShots_;
};

}  // namespace engine
