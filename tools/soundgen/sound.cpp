/*
 * Converts sounds to WAV bytes and back, and writes them to disk. EncodeWav emits a fixed 44-byte
 * header followed by 16-bit samples, and DecodeWav reads fields at those same offsets, so a change
 * to the header has to be made in both. WriteWav encodes in memory first and then writes the bytes
 * in one go.
 */
#include "tools/soundgen/sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace soundgen {
namespace {

constexpr int kHeaderBytes = 44;

// WAV stores numbers low byte first; shifting gives that order on any machine.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
  }
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The array type admits only four-letter literals plus their terminator, which is not written.
void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<std::uint8_t>(tag[i]));
  }
}

std::uint32_t GetU32(const std::vector<std::uint8_t>& in, size_t at) {
  return static_cast<std::uint32_t>(in[at]) | (static_cast<std::uint32_t>(in[at + 1]) << 8) |
         (static_cast<std::uint32_t>(in[at + 2]) << 16) |
         (static_cast<std::uint32_t>(in[at + 3]) << 24);
}

std::uint16_t GetU16(const std::vector<std::uint8_t>& in, size_t at) {
  return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}

// Does not check bounds, so the caller must first make sure that four bytes follow at.
bool TagAt(const std::vector<std::uint8_t>& in, size_t at, const char* tag) {
  return std::memcmp(in.data() + at, tag, 4) == 0;
}

}  // namespace

std::vector<std::uint8_t> EncodeWav(const Sound& sound) {
  const auto dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(kHeaderBytes + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44.
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 1);  // mono
  PutU32(out, kSampleRate);
  PutU32(out, kSampleRate * 2);
  PutU16(out, 2);
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  for (float s : sound.samples) {
    float clamped = std::clamp(s, -1.0f, 1.0f);
    // Scaling by 32767 on both sides keeps full scale within 16 bits: 1 gives 32767, -1 gives
    // -32767 and 0.5 rounds to 16384.
    auto value = static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
    PutU16(out, static_cast<std::uint16_t>(value));
  }
  return out;
}

std::optional<Sound> DecodeWav(const std::vector<std::uint8_t>& bytes, int& sampleRate) {
  // The size test comes first because the reads after it rely on a whole header. A WAV with extra
  // chunks before its data is refused.
  if (bytes.size() < kHeaderBytes || !TagAt(bytes, 0, "RIFF") || !TagAt(bytes, 8, "WAVE") ||
      !TagAt(bytes, 12, "fmt ") || !TagAt(bytes, 36, "data")) {
    return std::nullopt;
  }
  if (GetU16(bytes, 20) != 1 || GetU16(bytes, 22) != 1 || GetU16(bytes, 34) != 16) {
    return std::nullopt;
  }
  std::uint32_t dataBytes = GetU32(bytes, 40);
  // Half a sample or a length beyond the buffer is refused; bytes after the data are ignored.
  if (dataBytes % 2 != 0 || kHeaderBytes + static_cast<size_t>(dataBytes) > bytes.size()) {
    return std::nullopt;
  }
  // Set only once all checks have passed, so a refused file leaves the caller's value alone.
  sampleRate = static_cast<int>(GetU32(bytes, 24));
  Sound sound;
  sound.samples.resize(dataBytes / 2);
  for (size_t i = 0; i < sound.samples.size(); ++i) {
    auto value = static_cast<std::int16_t>(GetU16(bytes, kHeaderBytes + 2 * i));
    sound.samples[i] = static_cast<float>(value) / 32767.0f;
  }
  return sound;
}

bool WriteWav(const Sound& sound, const std::filesystem::path& path, std::string& error) {
  std::vector<std::uint8_t> bytes = EncodeWav(sound);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the one test below covers a failed open, write or flush.
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace soundgen
