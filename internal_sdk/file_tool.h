#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/singleton.h"
#include "engine/tasks/tasks.h"

namespace RirozoveSDK {

/// Whole text files in UTF-16 little-endian without a byte-order mark (a mark found at the
/// start of a file reads as an ordinary character), read and written on the worker pool.
/// Texts in memory are UTF-8. Every task resumes on the executor that awaited it: a task
/// awaited on the main thread comes back to the main thread. Any number of files may be
/// worked on at once; callers keep two writes to one path from overlapping.
class FileTool : public Assets::Scripts::Common::Singleton<FileTool> {
 public:
  /// The size of one read from the file.
  static constexpr std::size_t kReadBuffer = 4096;

  /// Stores text as the whole content of the file: written to a temporary file in the same
  /// folder and renamed over filePath, so readers and a crash see either the old or the new
  /// content, never a mix. Fails with the error that stopped it (missing folder, denied
  /// access, text that is not UTF-8); the target is then untouched.
  engine::Tasks::Awaitable<void> WriteTextAsync(std::string filePath, std::string text);
  /// The whole content of the file. Characters and surrogate pairs split across read
  /// boundaries decode as one; an unpaired surrogate or a stray last byte reads as U+FFFD.
  /// Fails with the error that stopped it (missing file, denied access).
  engine::Tasks::Awaitable<std::string> ReadTextAsync(std::string filePath);
  /// The tolerant read: "" (with the error line "file not found: " + path) when the file
  /// does not exist; nullopt, with the error's message as an error line, when the read
  /// fails; otherwise the text. Never fails.
  engine::Tasks::Awaitable<std::optional<std::string>> ProcessReadAsync(std::string filePath);

  /// UTF-16LE bytes of a UTF-8 text; throws utf8::exception for text that is not UTF-8.
  static std::string EncodeUtf16(std::string_view utf8);

 private:
  friend class Assets::Scripts::Common::Singleton<FileTool>;
  FileTool() = default;
};

/// Decodes UTF-16LE handed over in pieces of any length into UTF-8, keeping a code unit or
/// a high surrogate that a piece boundary splits until the next piece.
class Utf16Decoder {
 public:
  /// Decodes bytes and appends the text to out.
  void Feed(std::span<const std::uint8_t> bytes, std::string& out);
  /// Ends the input: anything left half-decoded appends U+FFFD.
  void Finish(std::string& out);

 private:
  void Unit(std::uint16_t unit, std::string& out);

  std::optional<std::uint8_t> oddByte_;
  std::optional<std::uint16_t> highSurrogate_;
};

}  // namespace RirozoveSDK
