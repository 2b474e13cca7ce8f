/*
 * Writes tracked attribution events as numbered, tab-separated rows through a TelemetryTable.
 * Constructing an event draws its id from a shared atomic counter, while TrackEvent numbers the
 * rows under the mutex, so sending one object twice gives two row numbers with the same id.
 */
#include "sdk/attribution/attribution.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <system_error>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"
#include "sdk/telemetry_table.h"

namespace sdk {
namespace {

constexpr const char* kHeader = "seq\tevent_id\ttoken\n";

struct AttributionState {
  std::mutex mutex;
  std::filesystem::path folder;
  long long seq = 0;
  // Atomic because the event constructor raises it without taking the mutex. Pre-increment makes
  // the first id 1.
  std::atomic<long long> nextEvent{0};
  TelemetryTable table;
};

AttributionState& State() {
  static AttributionState state;
  return state;
}

}  // namespace

AttributionEvent::AttributionEvent(std::string eventToken)
    : token_(std::move(eventToken)), id_(++State().nextEvent) {}

void Attribution::TrackEvent(const AttributionEvent& event) {
  AttributionState& s = State();
  std::lock_guard lock(s.mutex);
  // Resolved again for each event, so a changed folder applies from the next row.
  const std::filesystem::path folder = s.folder.empty() ? engine::DataFolder::Path() : s.folder;
  std::string token = event.token();
  for (char& c : token) {
    if (c == '\t' || c == '\n' || c == '\r') {
      c = ' ';  // a row stays one row
    }
  }
  const std::string row =
      std::to_string(s.seq + 1) + '\t' + std::to_string(event.id()) + '\t' + token + '\n';
  std::string error;
  if (!s.table.Append(folder, kEventsFile, kHeader, row, error)) {
    engine::LogError("attribution: {}", error);
    return;
  }
  // Counted only after a successful append; a failed row's number goes to the next one.
  ++s.seq;
}

void Attribution::SetFolder(std::filesystem::path folder) {
  AttributionState& s = State();
  std::lock_guard lock(s.mutex);
  s.folder = std::move(folder);
}

void Attribution::Reset() {
  AttributionState& s = State();
  std::lock_guard lock(s.mutex);
  s.folder.clear();
  s.seq = 0;
  s.table.Clear();
}

std::size_t Attribution::RowsKeptInMemory() {
  AttributionState& s = State();
  std::lock_guard lock(s.mutex);
  return s.table.rowsInMemory().size();
}

}  // namespace sdk
