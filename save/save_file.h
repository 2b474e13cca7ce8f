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
/// 7-bit variable-length integer). Beside it a side file holds a checksum of the text.
/// Writes go through temporary files that are flushed and renamed into place, so a kill
/// at any moment leaves the last completed save readable.
class SaveFile {
 public:
  /// Longest file taken for a save; anything bigger is not one of ours.
  static constexpr std::size_t kMaxFileBytes = 256 * 1024;

  /// The container bytes around a text.
  static std::vector<std::uint8_t> Encode(std::string_view text);
  /// The text inside container bytes; empty with an error when the bytes are not one.
  static std::optional<std::string> Decode(const std::vector<std::uint8_t>& bytes,
                                           std::string& error);
  /// The side file's contents for a text: its CRC-32 as 8 hex digits and a line end.
  static std::string Checksum(std::string_view text);

  explicit SaveFile(std::filesystem::path path, RecordLimits limits = {})
      : path_(std::move(path)), limits_(limits) {}
  const std::filesystem::path& path() const { return path_; }
  /// Where the previous good file is kept by each write.
  std::filesystem::path BackupPath() const;
  /// The checksum file that belongs to a save file.
  static std::filesystem::path SidePath(const std::filesystem::path& file);

  /// Writes the record. With keepBackup the file now in place becomes the backup; pass it
  /// only when that file holds a record that loaded cleanly or was written by this run, so
  /// a damaged file never replaces a good backup. On failure the files in place still
  /// give the last completed save.
  bool Write(const UserData& data, bool keepBackup, std::string& error) const;

  enum class LoadResult {
    /// The save file gave the record.
    Loaded,
    /// Neither file exists: a fresh record.
    Missing,
    /// The save file was missing or damaged; the backup gave the record.
    Recovered,
    /// Both were damaged or missing: a fresh record. Damaged files are kept aside.
    Damaged,
    /// A file that may hold the newest record could not be read (an I/O error, not its
    /// content): it is left where it is; out holds the best record that could be read.
    Unreadable,
  };
  /// Reads the record, checking it strictly. Only content that was read and found wrong
  /// counts as damage: such a file is moved aside (never over an earlier one) and the
  /// backup is tried. Every problem goes to problems.
  LoadResult Load(UserData& out, std::vector<std::string>& problems) const;

 private:
  std::filesystem::path path_;
  RecordLimits limits_;
};
