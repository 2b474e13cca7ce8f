/*
 * Numbers attribution events as they are constructed and appends one tab-separated row for each
 * send. Row numbers and the folder sit behind a mutex, while event ids come from an atomic
 * counter, so constructing an event takes no lock. Sending one object twice gives two rows with
 * different seq and the same event id.
 */
#include "sdk/attribution/attribution.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <system_error>

#include "engine/core/log.h"
#include "engine/storage/data_folder.h"

namespace sdk {
namespace {

constexpr const char* kHeader = "seq\tevent_id\ttoken\n";

struct AttributionState {
  std::mutex mutex;
  std::filesystem::path folder;
  long long seq = 0;
  std::atomic<long long> nextEvent{0};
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
  // The default folder is looked up on every send, so a change to it applies from the next row.
  const std::filesystem::path folder = s.folder.empty() ? engine::DataFolder::Path() : s.folder;
  const std::filesystem::path file = folder / kEventsFile;
  std::error_code ec;
  const bool fresh = !std::filesystem::exists(file, ec);
  std::ofstream out(file, std::ios::app);
  if (!out) {
    engine::LogError("attribution: cannot append to {}", file.string());
    return;
  }
  if (fresh) {
    out << kHeader;
  }
  std::string token = event.token();
  for (char& c : token) {
    if (c == '\t' || c == '\n' || c == '\r') {
      c = ' ';  // a row stays one row
    }
  }
  // The row number advances only once the file is open, so failed sends leave no gap.
  out << ++s.seq << '\t' << event.id() << '\t' << token << '\n';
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
}

}  // namespace sdk
