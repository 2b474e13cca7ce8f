#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine_system.h"

namespace engine {

class AudioClip;

/// A sound the mixer is playing for a source: a channel, or the one streaming slot. A null
/// voice (no device, every channel busy, an undecodable clip) is silence.
struct AudioVoice {
  static constexpr int kNone = -1;
  static constexpr int kStream = -2;
  int channel = kNone;
  std::uint64_t serial = 0;  // tells this voice from a later one on the same channel
  explicit operator bool() const { return channel != kNone; }
};

/// Owns the audio output (SDL2_mixer): opens the device, plays the voices of AudioSources,
/// applies AudioListener. Added by the app (engine.AddSystem<AudioSystem>()); sources work
/// without one, silently. With no device (no sound card, a driver that fails, Output::Silent)
/// the game runs silently and only an info line is logged. The output is 44.1 kHz stereo
/// 16-bit whatever the device offers, so decoded clips stay valid when it is reopened.
///
/// Device changes come from the window layer, which forwards SDL_AUDIODEVICEADDED and
/// SDL_AUDIODEVICEREMOVED as HandleDeviceEvent: a removed output is closed and reopened on
/// whatever device remains, or on the next one added. Looping and streamed sounds that
/// were playing then sound again (streams from where their source's clock has got to).
class AudioSystem final : public EngineSystem {
 public:
  enum class Output { Device, Silent };
  /// An SDL audio device event as the window layer forwards it: for a removal, device is the
  /// SDL device id (0 for a device nobody opened).
  struct DeviceEvent {
    enum class Kind { Added, Removed };
    Kind kind = Kind::Added;
    bool capture = false;
    std::uint32_t device = 0;
  };
  struct VoiceCounts {
    int playing = 0;
    int paused = 0;
  };

  static constexpr int kFrequency = 44100;
  static constexpr int kChannels = 32;

  /// Opens the default output device unless told to stay silent.
  explicit AudioSystem(Output output = Output::Device);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// The running engine's audio system, or nullptr.
  static AudioSystem* Current();

  /// True while an output device is open.
  bool deviceOpen() const { return open_; }
  /// Counts the openings of an output device; sources restart their looping sounds when it moves.
  int deviceGeneration() const { return generation_; }
  /// Reacts to an output device appearing or disappearing; capture devices are ignored.
  void HandleDeviceEvent(const DeviceEvent& event);
  /// Voices the mixer holds now, streaming slot included (diagnostics and tests).
  VoiceCounts CountVoices() const;
  /// Clips decoded by a play, in the frame that played them, since the system started
  /// (diagnostics and tests: preloaded clips add none).
  int decodesOnPlay() const { return decodesOnPlay_; }
  /// Re-reads AudioListener (volume, pause, focus mute); its setters call it.
  void ApplyListener();
  /// Application pause (the window away, the app sent to the background) silences and holds
  /// the output through AudioListener::SetFocusMuted; resume lets it go on.
  void OnApplicationPause(bool paused) override;

 private:
  friend class AudioSource;
  struct ChannelState {
    std::uint64_t serial = 0;
    bool userPaused = false;  // paused by its source, so a global resume leaves it paused
  };
  struct StreamSlot;

  /// Starts clip at startSeconds (streams only; sampled clips start at 0) at volume 0..1.
  AudioVoice Start(const std::shared_ptr<AudioClip>& clip, bool loop, float volume,
                   double startSeconds);
  void Stop(AudioVoice voice);
  void SetPaused(AudioVoice voice, bool paused);
  void SetVolume(AudioVoice voice, float volume);
  /// True while the voice still holds its channel and has not finished.
  bool IsAlive(AudioVoice voice) const;

  bool OpenDevice();
  void CloseDevice();
  AudioVoice StartSampled(AudioClip& clip, bool loop, float volume);
  AudioVoice StartStream(const std::shared_ptr<AudioClip>& clip, bool loop, float volume,
                         double startSeconds);
  void StopStream();
  bool StreamAlive() const;
  bool StreamPaused() const;
  int FreeChannel() const;
  float ListenerGain() const;

  bool subsystem_ = false;  // SDL's audio subsystem is ours to quit
  bool open_ = false;
  int generation_ = 0;
  int decodesOnPlay_ = 0;
  std::uint64_t nextSerial_ = 1;
  std::vector<ChannelState> channels_;
  std::unique_ptr<StreamSlot> stream_;
};

}  // namespace engine
