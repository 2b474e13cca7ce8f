/*
 * Keeps a source's play state on its own clock and lets mixer voices sound beside it, so the state
 * comes out the same with or without an AudioSystem. Play sets the state and asks the system for a
 * voice; Update then first matches the voices to the device, the loop flag and the volume, and
 * after that advances elapsed_. Reaching the clip's length without loop ends the play through
 * Finish. One-shots exist only as mixer voices and never touch the clock. While playing_ is true
 * playingClip_ is not null, and the helpers dereference it on that ground.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/scene/type_registry.h"

namespace engine {
namespace {

// Frame times are floats; summed they may fall a hair short of the clip's length.
constexpr double kEndSlack = 1e-6;

}  // namespace

DG_REGISTER_COMPONENT(AudioSource, "AudioSource") {
  type.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute);
}

// With a null clip this still ends the previous play and leaves the source idle. One-shots go on
// sounding either way.
void AudioSource::Play() {
  if (!CanPlay("Play")) {
    return;
  }
  AudioSystem* system = AudioSystem::Current();
  if (system != nullptr) {
    // The old voice must be stopped before voice_ is cleared, as that handle is the only way to
    // reach it.
    system->Stop(voice_);
  }
  voice_ = {};
  playingClip_ = clip;
  playing_ = clip != nullptr;
  paused_ = false;
  elapsed_ = 0.0;
  startFrame_ = Time::frameCount();
  if (playing_ && system != nullptr) {
    StartMainVoice(*system);
  }
}

// Voices are stopped before the one-shot list and playingClip_ let go of their clips, since the
// mixer may still be reading the samples.
void AudioSource::Stop() {
  if (AudioSystem* system = AudioSystem::Current()) {
    system->Stop(voice_);
    for (const OneShot& shot : oneShots_) {
      system->Stop(shot.voice);
    }
  }
  oneShots_.clear();
  voice_ = {};
  playingClip_.reset();
  playing_ = false;
  paused_ = false;
  elapsed_ = 0.0;
}

// Does nothing without a main play in progress, even while one-shots sound.
void AudioSource::Pause() {
  if (!playing_ || paused_) {
    return;
  }
  paused_ = true;
  if (AudioSystem* system = AudioSystem::Current()) {
    system->SetPaused(voice_, true);
    for (const OneShot& shot : oneShots_) {
      system->SetPaused(shot.voice, true);
    }
  }
}

void AudioSource::UnPause() {
  if (!paused_) {
    return;
  }
  paused_ = false;
  if (AudioSystem* system = AudioSystem::Current()) {
    system->SetPaused(voice_, false);
    for (const OneShot& shot : oneShots_) {
      system->SetPaused(shot.voice, false);
    }
  }
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot || !CanPlay("PlayOneShot")) {
    return;
  }
  AudioSystem* system = AudioSystem::Current();
  if (system == nullptr) {
    return;  // nothing to hear and nothing to track: one-shots have no clock of their own
  }
  const AudioVoice shot = system->Start(oneShot, false, EffectiveVolume() * volumeScale, 0.0);
  if (shot) {
    // The scale is kept beside the voice so that SyncVoices can apply later volume changes: volume
    // 0.5 with scale 0.8 gives 0.4.
    oneShots_.push_back({shot, volumeScale, std::move(oneShot)});
  }
}

float AudioSource::time() const {
  if (!playing_ || !playingClip_ || playingClip_->length() <= 0.0f) {
    return 0.0f;
  }
  // With loop on, AdvanceClock takes off one length per frame, so elapsed_ can exceed a very short
  // clip: a 0.1 s clip after a 0.25 s delta leaves 0.15, which reads as 0.1.
  return static_cast<float>(std::min<double>(elapsed_, playingClip_->length()));
}

void AudioSource::OnEnable() {
  if (playOnAwake) {
    Play();
  }
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::Update() {
  // One-shots alone keep the update going, so that finished ones are dropped and volume changes
  // reach them.
  if (!playing_ && oneShots_.empty()) {
    return;
  }
  if (AudioSystem* system = AudioSystem::Current()) {
    SyncVoices(*system);
  }
  AdvanceClock();
}

// ---- helpers ----

float AudioSource::EffectiveVolume() const {
  return mute ? 0.0f : Clamp01(volume);
}

bool AudioSource::CanPlay(const char* what) const {
  if (isActiveAndEnabled()) {
    return true;
  }
  LogWarning("AudioSource on '{}': {} ignored, the source is disabled", gameObject().name(), what);
  return false;
}

// Records the loop flag, volume and device generation the voice was started with; SyncVoices
// compares against these to see what has changed since. A stream joins at the clock's position, a
// sampled clip starts over.
void AudioSource::StartMainVoice(AudioSystem& system) {
  const double at = playingClip_->streamed() ? elapsed_ : 0.0;
  appliedVolume_ = EffectiveVolume();
  voice_ = system.Start(playingClip_, loop, appliedVolume_, at);
  voiceLoops_ = loop;
  voiceGeneration_ = system.deviceGeneration();
}

void AudioSource::SyncVoices(AudioSystem& system) {
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                 [&](const OneShot& s) { return !system.IsAlive(s.voice); }),
                  oneShots_.end());
  // While paused, a device move is left pending: voiceGeneration_ stays stale, so the restart
  // happens in the first Update after UnPause.
  if (playing_ && !paused_) {
    const bool lasting = loop || playingClip_->streamed();
    const bool deviceMoved = voiceGeneration_ != system.deviceGeneration();
    // A sound started once ends in the mixer; if loop was turned on since, it goes round again.
    const bool loopTurnedOn =
        loop && !voiceLoops_ && !playingClip_->streamed() && !system.IsAlive(voice_);
    // For a 2 s sampled clip whose loop is turned on at 1 s, the voice ends at 2 s and is started
    // again here, now looping. voiceLoops_ is then true, so this happens once.
    if ((deviceMoved && lasting) || loopTurnedOn) {
      StartMainVoice(system);
    } else if (deviceMoved) {
      voiceGeneration_ = system.deviceGeneration();  // a short sound cut by the move stays cut
    }
  }
  const float target = EffectiveVolume();
  // Exact comparison works because both sides come from EffectiveVolume. The initial -1 matches no
  // volume, so a source that has only played one-shots applies its volume once.
  if (target == appliedVolume_) {
    return;
  }
  appliedVolume_ = target;
  system.SetVolume(voice_, target);
  for (const OneShot& shot : oneShots_) {
    system.SetVolume(shot.voice, target * shot.volumeScale);
  }
}

void AudioSource::AdvanceClock() {
  if (!playing_ || paused_ || AudioListener::pause()) {
    return;
  }
  if (startFrame_ == Time::frameCount()) {
    return;  // started this frame: the clock runs from the next one, whatever the update order
  }
  elapsed_ += Time::unscaledDeltaTime();
  const double length = playingClip_->length();
  // A 2 s clip summed to 1.9999995 counts as finished; without the slack it would last another
  // frame.
  if (elapsed_ + kEndSlack < length) {
    return;
  }
  if (loop) {
    // The overshoot carries into the next round, 2.01 of 2 s giving 0.01. The max catches the
    // slack case, where the difference is slightly negative.
    elapsed_ = std::max(0.0, elapsed_ - length);  // the next round
    return;
  }
  Finish();
}

// A voice started without loop is not stopped, as it ends in the mixer by itself. One-shots are
// left alone too.
void AudioSource::Finish() {
  if (voiceLoops_) {
    // loop was turned off during the play: the mixer would go round forever
    if (AudioSystem* system = AudioSystem::Current()) {
      system->Stop(voice_);
    }
  }
  voice_ = {};
  playingClip_.reset();
  playing_ = false;
  elapsed_ = 0.0;
}

}  // namespace engine
