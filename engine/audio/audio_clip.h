#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/asset_database.h"

struct Mix_Chunk;

namespace engine {

/// A sound loaded from a WAV or Ogg (Vorbis or Opus) file. Loading needs no audio device:
/// the file is checked and measured at load, and decoded for the mixer on first play, unless
/// AssetPreload decoded it on a worker before (DecodeFromFile). Long clips (music) are
/// streamed: decoded while they play instead of held decoded.
class AudioClip final : public Asset {
 public:
  /// Clips longer than this many seconds stream.
  static constexpr float kStreamAboveSeconds = 10.0f;

  enum class Format { Wav, Ogg };

  /// Reads and checks a WAV or Ogg file; nullptr with the reason in error when it is not one.
  /// Touches nothing but the file, so it may run on a worker (AssetPreload).
  static std::shared_ptr<AudioClip> LoadFromFile(const std::filesystem::path& path,
                                                 std::string& error);
  /// The same, and with an output open also decoded for the mixer, so its first play does not
  /// decode in a frame. Safe on a worker: the mixer's output format never changes. A decode
  /// that fails is reported where the clip is handed over (OnPreloaded), on the main thread.
  static std::shared_ptr<AudioClip> DecodeFromFile(const std::filesystem::path& path,
                                                   std::string& error);
  /// Nothing to ready: the checks need no shared state, the mixer's loaders none either.
  static void PrepareWorkerLoads() {}
  /// Whether playing needs no decode any more: decoded, streamed, or known to be undecodable.
  bool decoded() const { return chunk_ != nullptr || streamed() || decodeFailed_; }
  /// Once preloaded: takes the worker's decoded samples when this clip has none yet (a play
  /// before the preload finished decoded its own, which it keeps), or its decode failure,
  /// which is logged now.
  void OnPreloaded(AudioClip& loaded);
  /// The same from a file's bytes held in memory; name identifies the clip in log lines.
  static std::shared_ptr<AudioClip> LoadFromMemory(std::vector<std::uint8_t> bytes,
                                                   std::string name, std::string& error);

  ~AudioClip() override;

  /// Length in seconds.
  float length() const { return length_; }
  /// Sample rate in Hz.
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  Format format() const { return format_; }
  /// True when the clip streams (decoded while it plays; one streamed clip sounds at a time).
  bool streamed() const { return length_ > kStreamAboveSeconds; }
  /// The asset path, or the name it was loaded under when it has none.
  const std::string& name() const { return assetPath().empty() ? name_ : assetPath(); }
  /// Bytes of the file held in memory: none for a streamed clip loaded from a file, which
  /// plays from the file itself.
  std::size_t bytesHeld() const { return bytes_.size(); }

 private:
  friend class AudioSystem;

  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };

  AudioClip() = default;

  std::vector<std::uint8_t> bytes_;  // the file as read; the mixer decodes from it
  std::filesystem::path file_;       // streamed clips from a file play from it instead
  std::string name_;
  Format format_ = Format::Wav;
  float length_ = 0.0f;
  int frequency_ = 0;
  int channels_ = 0;
  // Decoded on first play by the audio system, in its fixed output format.
  std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk_;
  bool decodeFailed_ = false;  // logged once; later plays stay silent
  std::string decodeError_;    // a worker's failed decode, logged when handed over
};

}  // namespace engine
