#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr std::size_t kOggPageHeader = 27;
constexpr int kOpusGranuleRate = 48000;

bool StartsWith(const std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view tag) {
  return bytes.size() >= at + tag.size() &&
         std::memcmp(bytes.data() + at, tag.data(), tag.size()) == 0;
}

std::uint32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int64_t ReadLe64(const std::uint8_t* p) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(ReadLe32(p)) |
                                   static_cast<std::uint64_t>(ReadLe32(p + 4)) << 32);
}

// SDL keeps an error buffer per thread and frees it only for threads it started itself; a
// task-pool worker that read a broken file would leak it when it ends.
void ReleaseSdlThreadStateAtThreadExit() {
  struct Release {
    ~Release() { SDL_TLSCleanup(); }
  };
  thread_local Release release;
  (void)release;
}

struct ClipInfo {
  float length = 0.0f;
  int frequency = 0;
  int channels = 0;
};

// SDL's own WAV reader checks the file fully (every codec SDL knows); the decoded copy is
// dropped again, the mixer decodes into its own format on first play.
bool MeasureWav(const std::vector<std::uint8_t>& bytes, ClipInfo& info, std::string& error) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length) == nullptr) {
    error = std::string("not a readable WAV file: ") + SDL_GetError();
    return false;
  }
  SDL_FreeWAV(buffer);
  const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  if (frameBytes <= 0 || spec.freq <= 0 || length == 0) {
    error = "the WAV file holds no audio";
    return false;
  }
  info.frequency = spec.freq;
  info.channels = spec.channels;
  info.length = static_cast<float>(static_cast<double>(length / static_cast<Uint32>(frameBytes)) /
                                   static_cast<double>(spec.freq));
  return true;
}

// The first packet of an Ogg stream names the codec and its rate; the granule position of
// the stream's last page counts its samples.
struct OggStream {
  std::uint32_t serial = 0;
  bool opus = false;
  int rate = 0;
  int channels = 0;
  std::int64_t preSkip = 0;
  std::int64_t lastGranule = -1;
};

bool ReadOggHeader(const std::vector<std::uint8_t>& bytes, std::size_t packet, std::size_t size,
                   OggStream& stream, std::string& error) {
  if (size >= 30 && bytes[packet] == 0x01 && StartsWith(bytes, packet + 1, "vorbis")) {
    stream.channels = bytes[packet + 11];
    stream.rate = static_cast<int>(ReadLe32(&bytes[packet + 12]));
  } else if (size >= 19 && StartsWith(bytes, packet, "OpusHead")) {
    stream.opus = true;
    stream.channels = bytes[packet + 9];
    stream.preSkip = bytes[packet + 10] | bytes[packet + 11] << 8;
    stream.rate = kOpusGranuleRate;
  } else {
    error = "the Ogg file holds neither Vorbis nor Opus audio";
    return false;
  }
  if (stream.rate <= 0 || stream.channels <= 0) {
    error = "the Ogg stream header is damaged";
    return false;
  }
  return true;
}

bool MeasureOgg(const std::vector<std::uint8_t>& bytes, ClipInfo& info, std::string& error) {
  OggStream stream;
  bool first = true;
  std::size_t at = 0;
  // A file cut short still plays up to its last whole page, so the walk stops there.
  while (at + kOggPageHeader <= bytes.size() && StartsWith(bytes, at, "OggS")) {
    const std::size_t segments = bytes[at + 26];
    const std::size_t header = kOggPageHeader + segments;
    if (at + header > bytes.size()) {
      break;
    }
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) {
      body += bytes[at + kOggPageHeader + i];
    }
    if (at + header + body > bytes.size()) {
      break;
    }
    const std::uint32_t serial = ReadLe32(&bytes[at + 14]);
    const std::int64_t granule = ReadLe64(&bytes[at + 6]);
    if (first) {
      if (!ReadOggHeader(bytes, at + header, body, stream, error)) {
        return false;
      }
      stream.serial = serial;
      first = false;
    } else if (serial == stream.serial && granule >= 0) {
      stream.lastGranule = granule;
    }
    at += header + body;
  }
  if (first) {
    error = "not a readable Ogg file";
    return false;
  }
  const std::int64_t samples = stream.lastGranule - stream.preSkip;
  if (samples <= 0) {
    error = "the Ogg file holds no audio";
    return false;
  }
  info.frequency = stream.opus ? kOpusGranuleRate : stream.rate;
  info.channels = stream.channels;
  info.length = static_cast<float>(static_cast<double>(samples) / stream.rate);
  return true;
}

}  // namespace

void AudioClip::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
  // Halts any channel still playing it, so the mixer never reads freed samples.
  Mix_FreeChunk(chunk);
}

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::filesystem::path& path,
                                                   std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return nullptr;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  std::shared_ptr<AudioClip> clip = LoadFromMemory(std::move(bytes), path.string(), error);
  if (clip && clip->streamed()) {
    // Music plays from the file as it goes; holding it whole would cost its full size.
    clip->bytes_ = {};
    clip->file_ = path;
  }
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::DecodeFromFile(const std::filesystem::path& path,
                                                     std::string& error) {
  std::shared_ptr<AudioClip> clip = LoadFromFile(path, error);
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  // Without an output there is nothing to decode for: plays are silent until one opens.
  if (!clip || clip->streamed() || Mix_QuerySpec(&frequency, &format, &channels) == 0) {
    return clip;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(clip->bytes_.data(), static_cast<int>(clip->bytes_.size()));
  clip->chunk_.reset(Mix_LoadWAV_RW(rw, 1));
  if (!clip->chunk_ && Mix_QuerySpec(&frequency, &format, &channels) != 0) {
    clip->decodeError_ = Mix_GetError();  // the output was there all along: the file is at fault
  }
  return clip;
}

void AudioClip::OnPreloaded(AudioClip& loaded) {
  if (chunk_ || decodeFailed_) {
    return;  // the worker's copy is dropped; a clip played meanwhile keeps its own samples
  }
  if (&loaded != this) {
    if (loaded.chunk_) {
      chunk_ = std::move(loaded.chunk_);
      return;
    }
    decodeError_ = loaded.decodeError_;
  }
  if (!decodeError_.empty()) {
    decodeFailed_ = true;
    LogError("audio clip '{}': cannot decode: {}", name(), decodeError_);
  }
}

std::shared_ptr<AudioClip> AudioClip::LoadFromMemory(std::vector<std::uint8_t> bytes,
                                                     std::string name, std::string& error) {
  ReleaseSdlThreadStateAtThreadExit();
  ClipInfo info;
  Format format = Format::Wav;
  if (StartsWith(bytes, 0, "RIFF")) {
    if (!MeasureWav(bytes, info, error)) {
      return nullptr;
    }
  } else if (StartsWith(bytes, 0, "OggS")) {
    format = Format::Ogg;
    if (!MeasureOgg(bytes, info, error)) {
      return nullptr;
    }
  } else {
    error = bytes.empty() ? "the file is empty" : "neither a WAV nor an Ogg file";
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->bytes_ = std::move(bytes);
  clip->name_ = std::move(name);
  clip->format_ = format;
  clip->length_ = info.length;
  clip->frequency_ = info.frequency;
  clip->channels_ = info.channels;
  return clip;
}

}  // namespace engine
