#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace videogen {

/// Writes pictures as an MP4 video: H.264 when the codec library has an encoder for it,
/// MPEG-4 Visual otherwise. Settings are fixed and single-threaded, so the same pictures
/// give the same file.
class ClipEncoder {
 public:
  ClipEncoder();
  ~ClipEncoder();
  ClipEncoder(const ClipEncoder&) = delete;
  ClipEncoder& operator=(const ClipEncoder&) = delete;

  /// Starts a file of width x height pictures (even sides) at framesPerSecond.
  bool Open(const std::filesystem::path& path, int width, int height, int framesPerSecond,
            std::string& error);
  /// Adds one picture: width * height pixels of cairo's ARGB32 (stride bytes a row).
  bool Add(const std::uint8_t* argb, int stride, std::string& error);
  /// Flushes and closes the file.
  bool Finish(std::string& error);
  /// The encoder used ("libx264", "mpeg4"); empty before Open.
  const std::string& codecName() const { return codecName_; }

 private:
  struct State;
  bool Drain(bool flushing, std::string& error);

  std::unique_ptr<State> state_;
  std::string codecName_;
};

}  // namespace videogen
