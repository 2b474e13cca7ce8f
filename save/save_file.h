#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "save/user_data.h"

/// The save file: the record's JSON text in a small framed container (stream header,
/// one string object, end of stream; integers little-endian, the text length as a
/// 7-bit variable-length integer). Writes are atomic and keep the previous good file.
class SaveFile {
 public:
  /// The container bytes around a text.
  static std::vector<std::uint8_t> Encode(std::string_view text);
  /// The text inside container bytes; empty with an error when the bytes are not one.
  static std::optional<std::string> Decode(const std::vector<std::uint8_t>& bytes,
                                           std::string& error);

  explicit SaveFile(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }
  /// Where the previous good file is kept by each write.
  std::filesystem::path BackupPath() const;

  /// Writes through a temporary file that is flushed and renamed over the old one; the
  /// old one becomes the backup. On failure the previous file is left as it was.
  bool Write(const UserData& data, std::string& error) const;

  enum class LoadResult { Loaded, Missing, Recovered, Damaged };
  /// Reads the record. A file that cannot be read or parsed is moved aside (never over an
  /// earlier one) and the backup is tried; Damaged means neither gave a record.
  LoadResult Load(UserData& out, std::vector<std::string>& problems) const;

 private:
  std::filesystem::path path_;
};
