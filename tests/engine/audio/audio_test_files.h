/*
 * Builds WAV and Ogg byte streams in a growing vector and can store them on disk for code that
 * loads by path. Tags and little-endian numbers are appended in file order, so the order of the
 * calls is the file layout. The WAV carries real samples, while the Ogg wraps filler bytes in
 * well-formed pages. A separate guard swaps an environment variable for the length of a scope.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/testing/temp_data_folder.h"

// Sound files made in memory, so the tests need no assets.
namespace engine::audio_test {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The name pointer is kept, not copied, so it must outlive this object. The old value is copied
  // before setenv, which may invalidate the pointer getenv returned.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Appends the lowest byte first: 0x1234 in 4 bytes gives 34 12 00 00. Past the eighth byte it
// writes zeros, because shifting a 64-bit value by 64 or more is undefined.
inline void PutLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(i < 8 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0);
  }
}

inline void PutTag(std::vector<std::uint8_t>& out, std::string_view tag) {
  out.insert(out.end(), tag.begin(), tag.end());
}

/// A PCM WAV file holding a quiet 440 Hz tone.
inline std::vector<std::uint8_t> MakeWav(double seconds, int rate = 8000, int channels = 1,
                                         int bits = 16) {
  // Half a second at 8000 Hz, mono and 16 bits, gives 4000 frames of 2 bytes, so 8000 data bytes.
  // Pass 8 or 16 for bits, the two widths the sample loop writes.
  const auto frames = static_cast<std::uint32_t>(std::lround(seconds * rate));
  const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels * bits / 8);
  const std::uint32_t dataBytes = frames * blockAlign;
  std::vector<std::uint8_t> out;
  PutTag(out, "RIFF");
  // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the fmt chunk, 8 for the data
  // chunk's header, then the samples.
  PutLe(out, 36 + dataBytes, 4);
  PutTag(out, "WAVEfmt ");
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, static_cast<std::uint64_t>(channels), 2);
  PutLe(out, static_cast<std::uint64_t>(rate), 4);
  PutLe(out, static_cast<std::uint64_t>(rate) * blockAlign, 4);
  PutLe(out, blockAlign, 2);
  PutLe(out, static_cast<std::uint64_t>(bits), 2);
  PutTag(out, "data");
  PutLe(out, dataBytes, 4);
  for (std::uint32_t f = 0; f < frames; ++f) {
    const double s = 0.2 * std::sin(2.0 * 3.14159265358979 * 440.0 * f / rate);
    for (int c = 0; c < channels; ++c) {
      if (bits == 8) {
        // 8-bit WAV samples are unsigned around 128, so the tone runs from 103 to 153; 16-bit
        // samples are signed around zero.
        out.push_back(static_cast<std::uint8_t>(128 + std::lround(s * 127)));
      } else {
        PutLe(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767))),
              2);
      }
    }
  }
  return out;
}

/// One Ogg page (the checksum is left zero: only the container layout matters here).
inline void PutOggPage(std::vector<std::uint8_t>& out, std::uint8_t flags, std::int64_t granule,
                       std::uint32_t sequence, const std::vector<std::uint8_t>& body) {
  PutTag(out, "OggS");
  out.push_back(0);
  out.push_back(flags);
  PutLe(out, static_cast<std::uint64_t>(granule), 8);
  PutLe(out, 0x1234, 4);  // serial
  PutLe(out, sequence, 4);
  PutLe(out, 0, 4);  // checksum
  std::vector<std::uint8_t> lacing;
  std::size_t left = body.size();
  // A packet ends at the first lacing value below 255: 300 bytes give 255, 45, and 255 bytes give
  // 255, 0. An empty body still gets its single 0. The count must fit one byte, so keep body under
  // 65025 bytes.
  do {
    const std::size_t n = left < 255 ? left : 255;
    lacing.push_back(static_cast<std::uint8_t>(n));
    left -= n;
  } while (lacing.back() == 255);
  out.push_back(static_cast<std::uint8_t>(lacing.size()));
  out.insert(out.end(), lacing.begin(), lacing.end());
  out.insert(out.end(), body.begin(), body.end());
}

enum class OggCodec { Vorbis, Opus, Unknown };

/// An Ogg file with a real stream header and end granule but no decodable audio: it
/// measures like a clip of seconds and fails in any decoder.
inline std::vector<std::uint8_t> MakeOgg(double seconds, int rate, int channels,
                                         OggCodec codec = OggCodec::Vorbis, int preSkip = 0,
                                         bool withAudioPage = true) {
  std::vector<std::uint8_t> header;
  std::int64_t granule = std::llround(seconds * rate);
  if (codec == OggCodec::Vorbis) {
    header.push_back(0x01);
    PutTag(header, "vorbis");
    PutLe(header, 0, 4);
    header.push_back(static_cast<std::uint8_t>(channels));
    PutLe(header, static_cast<std::uint64_t>(rate), 4);
    PutLe(header, 0, 12);    // bitrates
    header.push_back(0xB8);  // block sizes
    header.push_back(0x01);  // framing
  } else if (codec == OggCodec::Opus) {
    PutTag(header, "OpusHead");
    header.push_back(1);
    header.push_back(static_cast<std::uint8_t>(channels));
    PutLe(header, static_cast<std::uint64_t>(preSkip), 2);
    PutLe(header, static_cast<std::uint64_t>(rate), 4);
    PutLe(header, 0, 3);
    // Opus granules count at 48 kHz whatever rate the header names, and include the pre-skip: 2
    // seconds with preSkip 312 end at 96312.
    granule = std::llround(seconds * 48000) + preSkip;
  } else {
    PutTag(header, "\x80theora and nothing else");
  }
  std::vector<std::uint8_t> out;
  PutOggPage(out, 0x02, 0, 0, header);
  PutOggPage(out, 0x00, 0, 1, std::vector<std::uint8_t>(40, 0x03));
  // Without this page the highest granule is 0 and seconds leaves no trace in the file.
  if (withAudioPage) {
    PutOggPage(out, 0x04, granule, 2, std::vector<std::uint8_t>(300, 0x55));
  }
  return out;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

using TempFolder = testing::TempDataFolder;

}  // namespace engine::audio_test
