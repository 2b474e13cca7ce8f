#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace sdk {

/// One attribution event by token, as the attribution SDK makes it. Each object has its own
/// id, so the table shows which object a send used.
class AttributionEvent {
 public:
  explicit AttributionEvent(std::string eventToken);

  const std::string& token() const { return token_; }
  long long id() const { return id_; }

 private:
  std::string token_;
  long long id_;
};

/// Stand-in for the attribution SDK: every tracked event is appended as a row to
/// "attribution_events.tsv" in the data folder (a header row, then seq, event id, token).
class Attribution {
 public:
  static constexpr const char* kEventsFile = "attribution_events.tsv";

  static void TrackEvent(const AttributionEvent& event);
  /// Where the table goes (the data folder unless set).
  static void SetFolder(std::filesystem::path folder);
  /// Forgets the folder and the counters (a new run of the process, in tests).
  static void Reset();
  /// Rows kept in memory because there is no data folder.
  static std::size_t RowsKeptInMemory();
};

}  // namespace sdk
