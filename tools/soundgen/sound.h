#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace soundgen {

/// Every sound is made at the mixer's own rate, so nothing is resampled at play time.
inline constexpr int kSampleRate = 44100;

/// Mono samples in [-1, 1] at kSampleRate.
struct Sound {
  std::vector<float> samples;

  /// Length in seconds.
  double Seconds() const { return static_cast<double>(samples.size()) / kSampleRate; }
};

/// The bytes of a 16-bit mono PCM WAV file holding the sound (samples are clamped to
/// [-1, 1] and rounded).
std::vector<std::uint8_t> EncodeWav(const Sound& sound);
/// Reads a 16-bit mono PCM WAV file produced by EncodeWav; nothing when it is not one.
std::optional<Sound> DecodeWav(const std::vector<std::uint8_t>& bytes, int& sampleRate);

/// Writes the sound as a WAV file; false with the reason in error.
bool WriteWav(const Sound& sound, const std::filesystem::path& path, std::string& error);

}  // namespace soundgen
