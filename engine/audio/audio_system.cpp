/*
 * Turns play requests into SDL_mixer channels for short clips and its one music stream for long
 * ones. Start hands out a voice, a channel number plus a serial, and the calls that take a voice
 * first check through IsAlive that it still names the same sound. Opening a device resets the
 * channel table and raises the generation, by which sources notice that their voices are gone.
 * While no device is open, starts return an empty voice and calls on voices do nothing. Listener
 * settings are applied here, to the channels through the master volume and to the stream by
 * scaling its own volume.
 */
#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math.h"

namespace engine {
namespace {

constexpr int kOutputChannels = 2;
constexpr int kChunkSamples = 1024;

// Maps 0..1 to the mixer's 0..128, rounded to the nearest step: 0.5 gives 64, 0.003 gives 0. The
// clamp matters below zero too, where the mixer takes a negative volume as a query and sets
// nothing.
int ToMixVolume(float volume) {
  return static_cast<int>(std::lround(Clamp01(volume) * MIX_MAX_VOLUME));
}

}  // namespace

// A null music marks the slot as empty. The clip must outlive the music, which reads from its
// bytes.
struct AudioSystem::StreamSlot {
  Mix_Music* music = nullptr;
  std::shared_ptr<AudioClip> clip;  // holds the bytes (or names the file) the stream reads
  std::uint64_t serial = 0;
  float volume = 1.0f;
  bool userPaused = false;
};

AudioSystem::AudioSystem(Output output) : stream_(std::make_unique<StreamSlot>()) {
  if (output == Output::Silent) {
    Log("audio: silent output");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log("audio: no audio driver ({}); playing silently", SDL_GetError());
    return;
  }
  // Set only once SDL audio is up: the destructor shuts down just what was started, and device
  // events are ignored without it.
  subsystem_ = true;
  // Ogg support may be missing from the mixer build; an Ogg clip then logs at its first play.
  Mix_Init(MIX_INIT_OGG | MIX_INIT_OPUS);
  OpenDevice();
}

AudioSystem::~AudioSystem() {
  // The device and the stream go first, while the mixer library is still initialized.
  CloseDevice();
  if (subsystem_) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

AudioSystem* AudioSystem::Current() {
  return Engine::HasCurrent() ? Engine::Current().GetSystem<AudioSystem>() : nullptr;
}

void AudioSystem::HandleDeviceEvent(const DeviceEvent& event) {
  if (event.capture || !subsystem_) {
    return;
  }
  if (event.kind == DeviceEvent::Kind::Added) {
    // A new device is used only when none is open; it does not take over from a working one.
    if (!open_) {
      OpenDevice();
    }
    return;
  }
  if (!open_ || event.device == 0) {
    return;  // a device nobody had opened
  }
  Log("audio: output device removed");
  // Closing ends all voices, and the reopen asks for the system's default output. If that fails,
  // the game goes on silently until an Added event tries again.
  CloseDevice();
  OpenDevice();
}

AudioSystem::VoiceCounts AudioSystem::CountVoices() const {
  VoiceCounts counts;
  if (!open_) {
    return counts;
  }
  for (int c = 0; c < static_cast<int>(channels_.size()); ++c) {
    if (Mix_Playing(c) == 0) {
      continue;
    }
    ++(Mix_Paused(c) != 0 ? counts.paused : counts.playing);
  }
  if (StreamAlive()) {
    ++(StreamPaused() ? counts.paused : counts.playing);
  }
  return counts;
}

float AudioSystem::ListenerGain() const {
  return AudioListener::focusMuted() ? 0.0f : AudioListener::volume();
}

void AudioSystem::ApplyListener() {
  if (!open_) {
    return;
  }
  Mix_MasterVolume(ToMixVolume(ListenerGain()));
  // The master volume skips music, so the stream carries the listener gain itself.
  Mix_VolumeMusic(ToMixVolume(stream_->volume * ListenerGain()));
  // Held while away as well as paused: the voices resume where they stood, as the frames do.
  if (AudioListener::pause() || AudioListener::focusMuted()) {
    // userPaused stays untouched here, so the resume below can tell the voices the game paused
    // itself from those held by the listener.
    Mix_Pause(-1);
    Mix_PauseMusic();
    return;
  }
  for (int c = 0; c < static_cast<int>(channels_.size()); ++c) {
    if (!channels_[c].userPaused) {
      Mix_Resume(c);
    }
  }
  if (!stream_->userPaused) {
    Mix_ResumeMusic();
  }
}

void AudioSystem::OnApplicationPause(bool paused) {
  // SetFocusMuted calls back into ApplyListener of the current system when the value changes, so
  // nothing more is needed here.
  AudioListener::SetFocusMuted(paused);
}

// ---- device ----

bool AudioSystem::OpenDevice() {
  // No format changes allowed: SDL converts for the device, and decoded chunks keep fitting.
  if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kOutputChannels, kChunkSamples, nullptr, 0) !=
      0) {
    Log("audio: no output device ({}); playing silently until one appears", Mix_GetError());
    return false;
  }
  Mix_AllocateChannels(kChannels);
  // One entry for each mixer channel, with the same index.
  channels_.assign(kChannels, ChannelState{});
  open_ = true;
  ++generation_;
  // A newly opened mixer knows nothing of the listener's settings. open_ must already be true, or
  // this call would return without effect.
  ApplyListener();
  Log("audio: output open ({})", SDL_GetCurrentAudioDriver());
  return true;
}

void AudioSystem::CloseDevice() {
  if (!open_) {
    return;
  }
  Mix_HaltChannel(-1);
  // The music is freed before the mixer closes under it.
  StopStream();
  Mix_CloseAudio();
  channels_.clear();
  open_ = false;
}

// ---- voices ----

AudioVoice AudioSystem::Start(const std::shared_ptr<AudioClip>& clip, bool loop, float volume,
                              double startSeconds) {
  // A clip that failed once is turned away here, so its error is not logged at every play.
  if (!open_ || !clip || clip->decodeFailed_) {
    return {};
  }
  if (clip->streamed()) {
    return StartStream(clip, loop, volume, startSeconds);
  }
  return StartSampled(*clip, loop, volume);
}

AudioVoice AudioSystem::StartSampled(AudioClip& clip, bool loop, float volume) {
  // The decoded samples stay with the clip, so later plays skip this. SDL reads bytes_ in place
  // without a copy, and the 1 makes the loader close rw, also on failure.
  if (!clip.chunk_) {
    SDL_RWops* rw = SDL_RWFromConstMem(clip.bytes_.data(), static_cast<int>(clip.bytes_.size()));
    clip.chunk_.reset(Mix_LoadWAV_RW(rw, 1));
    ++decodesOnPlay_;
    if (!clip.chunk_) {
      clip.decodeFailed_ = true;
      LogError("audio clip '{}': cannot decode: {}", clip.name(), Mix_GetError());
      return {};
    }
  }
  const int channel = FreeChannel();
  if (channel < 0) {
    return {};  // more sounds at once than channels: the newest is dropped, as mixers do
  }
  // A channel keeps the volume of its last sound, so the new one is set before playing starts.
  Mix_Volume(channel, ToMixVolume(volume));
  // The mixer counts extra rounds: 0 plays once, -1 repeats without end.
  if (Mix_PlayChannel(channel, clip.chunk_.get(), loop ? -1 : 0) < 0) {
    LogWarning("audio clip '{}': cannot play: {}", clip.name(), Mix_GetError());
    return {};
  }
  if (AudioListener::pause()) {
    Mix_Pause(channel);
  }
  // Channels are reused, serials are not: once voice {3, 10} has ended and {3, 11} plays, the old
  // handle no longer matches and cannot touch the new sound.
  const std::uint64_t serial = nextSerial_++;
  channels_[channel] = ChannelState{serial, false};
  return {channel, serial};
}

AudioVoice AudioSystem::StartStream(const std::shared_ptr<AudioClip>& clip, bool loop, float volume,
                                    double startSeconds) {
  StopStream();  // one stream at a time: the newest takes the slot
  // Empty bytes_ marks a streamed clip loaded from a file, which is read from disk as it plays.
  SDL_RWops* rw = clip->bytes_.empty() ? SDL_RWFromFile(clip->file_.string().c_str(), "rb")
                                       : SDL_RWFromConstMem(clip->bytes_.data(),
                                                            static_cast<int>(clip->bytes_.size()));
  Mix_Music* music = rw != nullptr ? Mix_LoadMUS_RW(rw, 1) : nullptr;
  if (music == nullptr) {
    clip->decodeFailed_ = true;
    LogError("audio clip '{}': cannot stream: {}", clip->name(), Mix_GetError());
    return {};
  }
  stream_->music = music;
  stream_->clip = clip;
  stream_->volume = Clamp01(volume);
  stream_->userPaused = false;
  Mix_VolumeMusic(ToMixVolume(stream_->volume * ListenerGain()));
  const int loops = loop ? -1 : 0;
  // The plain play call takes no position, so a start in the middle goes through the fade-in call
  // with a fade of 0 milliseconds.
  const int started = startSeconds > 0.0 ? Mix_FadeInMusicPos(music, loops, 0, startSeconds)
                                         : Mix_PlayMusic(music, loops);
  if (started != 0) {
    LogWarning("audio clip '{}': cannot stream: {}", clip->name(), Mix_GetError());
    // The slot was filled before playing, so this frees the music and lets go of the clip.
    StopStream();
    return {};
  }
  if (AudioListener::pause()) {
    Mix_PauseMusic();
  }
  stream_->serial = nextSerial_++;
  return {AudioVoice::kStream, stream_->serial};
}

void AudioSystem::StopStream() {
  if (stream_->music == nullptr) {
    return;
  }
  Mix_HaltMusic();
  // Freed while the slot still holds the clip; the reset after it drops the clip, whose bytes the
  // music was reading.
  Mix_FreeMusic(stream_->music);
  *stream_ = StreamSlot{};
}

bool AudioSystem::StreamPaused() const {
  return stream_->userPaused || AudioListener::pause();
}

bool AudioSystem::StreamAlive() const {
  if (stream_->music == nullptr) {
    return false;
  }
  // The mixer reports a paused stream as not playing.
  return StreamPaused() || Mix_PlayingMusic() != 0;
}

int AudioSystem::FreeChannel() const {
  // A paused channel counts as playing, so paused sounds keep theirs.
  for (int c = 0; c < static_cast<int>(channels_.size()); ++c) {
    if (Mix_Playing(c) == 0) {
      return c;
    }
  }
  return -1;
}

bool AudioSystem::IsAlive(AudioVoice voice) const {
  if (!open_ || !voice) {
    return false;
  }
  if (voice.channel == AudioVoice::kStream) {
    return stream_->serial == voice.serial && StreamAlive();
  }
  return voice.channel < static_cast<int>(channels_.size()) &&
         channels_[voice.channel].serial == voice.serial && Mix_Playing(voice.channel) != 0;
}

void AudioSystem::Stop(AudioVoice voice) {
  // A stale voice ends here, so stopping a sound that is long over cannot cut off another one on
  // the same channel.
  if (!IsAlive(voice)) {
    return;
  }
  if (voice.channel == AudioVoice::kStream) {
    StopStream();
    return;
  }
  Mix_HaltChannel(voice.channel);
  channels_[voice.channel] = ChannelState{};
}

void AudioSystem::SetPaused(AudioVoice voice, bool paused) {
  if (!IsAlive(voice)) {
    return;
  }
  if (voice.channel == AudioVoice::kStream) {
    // Recorded even while the listener is paused. An UnPause during that time starts nothing yet;
    // ApplyListener resumes the stream once the listener pause ends.
    stream_->userPaused = paused;
    if (paused) {
      Mix_PauseMusic();
    } else if (!AudioListener::pause()) {
      Mix_ResumeMusic();
    }
    return;
  }
  channels_[voice.channel].userPaused = paused;
  if (paused) {
    Mix_Pause(voice.channel);
  } else if (!AudioListener::pause()) {
    Mix_Resume(voice.channel);
  }
}

void AudioSystem::SetVolume(AudioVoice voice, float volume) {
  if (!IsAlive(voice)) {
    return;
  }
  if (voice.channel == AudioVoice::kStream) {
    stream_->volume = Clamp01(volume);
    // With a stream volume of 0.5 and a listener volume of 0.5 the mixer gets 0.25, which is 32 of
    // 128.
    Mix_VolumeMusic(ToMixVolume(stream_->volume * ListenerGain()));
    return;
  }
  // No listener gain here: the master volume already scales the channels, and it would count
  // twice.
  Mix_Volume(voice.channel, ToMixVolume(volume));
}

}  // namespace engine
