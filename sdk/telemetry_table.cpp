/*
 * Appends a row either to a file or, when the folder is empty, to a bounded in-memory queue.
 */
#include "sdk/telemetry_table.h"

#include <fstream>
#include <system_error>

namespace sdk {

bool TelemetryTable::Append(const std::filesystem::path& folder, std::string_view fileName,
                            std::string_view header, std::string_view row, std::string& error) {
  if (folder.empty()) {
    // Dropping the oldest row before adding holds the limit: the 10001st row pushes out the first.
    if (memory_.size() >= kMaxRowsInMemory) {
      memory_.pop_front();
    }
    memory_.emplace_back(row);
    return true;
  }
  const std::filesystem::path file = folder / fileName;
  std::error_code ec;
  // Must be asked before the stream opens, because opening for append creates the file and the
  // header would then be left out.
  const bool fresh = !std::filesystem::exists(file, ec);
  std::ofstream out(file, std::ios::app | std::ios::binary);
  if (!out) {
    error = "cannot append to " + file.string();
    return false;
  }
  if (fresh) {
    out << header;
  }
  out << row;
  return true;
}

}  // namespace sdk
