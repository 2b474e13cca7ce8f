#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

namespace sdk {

/// The rows a stand-in records for an outside service. With a data folder they are appended
/// to a table file there; without one (an unusable data folder) they are kept in memory, as
/// saved progress is, and never written relative to whatever the working folder is. Not
/// thread-safe: its owner's lock guards it.
class TelemetryTable {
 public:
  /// Rows kept in memory at most; the oldest go first.
  static constexpr std::size_t kMaxRowsInMemory = 10000;

  /// Appends row (its line break included) to folder / fileName, header first when the file
  /// is new; with an empty folder keeps the row in memory instead. False, with the reason in
  /// error, when the file cannot be appended to.
  bool Append(const std::filesystem::path& folder, std::string_view fileName,
              std::string_view header, std::string_view row, std::string& error);
  /// The rows kept in memory, oldest first.
  const std::deque<std::string>& rowsInMemory() const { return memory_; }
  void Clear() { memory_.clear(); }

 private:
  std::deque<std::string> memory_;
};

}  // namespace sdk
