/*
 * Turns analytics calls into rows of two tab-separated tables, one for events and one for ad
 * impressions, and answers remote configuration lookups from a map loaded at initialisation. The
 * event methods clean and format their fields into a row tail; AppendRow then puts the sequence
 * number in front and hands the row to a TelemetryTable. One process-wide state behind one mutex
 * holds the folder, the remote values, both counters and both tables. Initialize has to run first:
 * rows that come earlier are dropped with a warning, and lookups get their default.
 */
#include "sdk/analytics/game_analytics.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "engine/core/bounded_json.h"
#include "engine/core/log.h"
#include "engine/storage/build_settings.h"
#include "sdk/ads/mediation_sdk.h"
#include "sdk/telemetry_table.h"

namespace sdk {
namespace {

constexpr const char* kHeader = "seq\tcategory\tstatus\ttype\tnetwork\tname\n";
constexpr const char* kImpressionsHeader = "seq\tnetwork\tformat\tad_unit\tplacement\trevenue\n";

struct ServiceState {
  std::mutex mutex;
  bool initialized = false;
  std::filesystem::path folder;
  // The transparent comparator std::less<> lets find take a string_view without building a string
  // for each lookup.
  std::map<std::string, std::string, std::less<>> remote;
  long long seq = 0;
  long long impressionSeq = 0;
  // Pointers serve as identities here: they are compared, not dereferenced.
  std::set<const MediationSdk*> subscribed;
  TelemetryTable events;
  TelemetryTable impressions;
};

// A function-local static is built on the first call, under the language's own thread-safe
// initialisation, so callers don't depend on the order of static objects across source files.
ServiceState& State() {
  static ServiceState state;
  return state;
}

// Tabs and line breaks would split a row.
std::string Clean(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\t' || c == '\n' || c == '\r') {
      c = ' ';
    }
  }
  return out;
}

std::map<std::string, std::string, std::less<>> ReadRemoteConfig(
    const std::filesystem::path& file) {
  std::map<std::string, std::string, std::less<>> values;
  std::error_code ec;
  // With the error_code overload a failed check counts as "not there" instead of throwing, so it
  // also ends in an empty map.
  if (!std::filesystem::exists(file, ec)) {
    return values;
  }
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string error;
  const std::optional<nlohmann::json> doc = engine::ParseJson(text, error);
  if (!doc || !doc->is_object()) {
    engine::LogError("remote configuration {}: not a JSON object; defaults apply", file.string());
    return values;
  }
  for (const auto& [key, value] : doc->items()) {
    // Strings are stored bare, since dump() would keep their JSON quotes. Other values become
    // their JSON text: 5 gives "5", true gives "true", and a nested object its compact form.
    values[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return values;
}

}  // namespace

void GameAnalytics::Initialize(const std::filesystem::path& dataFolder) {
  ServiceState& s = State();
  // Read before the lock is taken, so other threads don't wait on the disk; the finished map is
  // moved in below.
  auto remote = ReadRemoteConfig(dataFolder / kRemoteConfigFile);
  // The back end knows a game by these; the stand-in only checks that the build has them.
  const engine::BuildSettings& build = engine::BuildSettings::Current();
  if (!build.Find("analytics.gameKey") || !build.Find("analytics.secretKey")) {
    engine::LogWarning(
        "analytics: the build sets no game key or secret key (\"analytics\" section)");
  }
  std::lock_guard lock(s.mutex);
  // A later call replaces the folder and the remote values but leaves both counters alone, so
  // numbering runs on across a change of folder.
  s.folder = dataFolder;
  s.remote = std::move(remote);
  s.initialized = true;
}

std::size_t GameAnalytics::RowsKeptInMemory() {
  ServiceState& s = State();
  std::lock_guard lock(s.mutex);
  return s.events.rowsInMemory().size() + s.impressions.rowsInMemory().size();
}

bool GameAnalytics::IsInitialized() {
  std::lock_guard lock(State().mutex);
  return State().initialized;
}

// Clears memory only: rows already written to a table file stay there, while numbering starts
// again from 1.
void GameAnalytics::Reset() {
  ServiceState& s = State();
  std::lock_guard lock(s.mutex);
  s.initialized = false;
  s.folder.clear();
  s.remote.clear();
  s.events.Clear();
  s.impressions.Clear();
  s.seq = 0;
  s.impressionSeq = 0;
  s.subscribed.clear();
}

void GameAnalytics::NewProgressionEvent(ProgressionStatus status, std::string_view progression) {
  // A progression has no ad type or network; the two empty strings keep its columns in line with
  // the header.
  Append("progression", ToText(status), "", "", progression);
}

void GameAnalytics::NewAdEvent(AdAction action, AdType type, std::string_view network,
                               std::string_view placement) {
  Append("ad", ToText(action), ToText(type), network, placement);
}

std::string GameAnalytics::GetRemoteConfigsValueAsString(std::string_view key,
                                                         std::string_view defaultValue) {
  ServiceState& s = State();
  std::lock_guard lock(s.mutex);
  const auto it = s.remote.find(key);
  return it == s.remote.end() ? std::string(defaultValue) : it->second;
}

void GameAnalytics::Append(std::string_view category, std::string_view status,
                           std::string_view type, std::string_view network, std::string_view name) {
  AppendRow(kEventsFile, kHeader,
            fmt::format("\t{}\t{}\t{}\t{}\t{}\n", Clean(category), Clean(status), Clean(type),
                        Clean(network), Clean(name)));
}

void GameAnalytics::NewAdImpression(std::string_view network, std::string_view format,
                                    std::string_view adUnit, std::string_view placement,
                                    double revenue) {
  AppendRow(kImpressionsFile, kImpressionsHeader,
            fmt::format("\t{}\t{}\t{}\t{}\t{:.6f}\n", Clean(network), Clean(format), Clean(adUnit),
                        Clean(placement), revenue));
}

void GameAnalytics::SubscribeImpressionRevenue(MediationSdk& mediation) {
  {
    ServiceState& s = State();
    std::lock_guard lock(s.mutex);
    // insert reports false for an SDK already in the set, which prevents a second group of
    // handlers and so double rows. The lock ends with this block, before the handlers are added;
    // the mutex isn't recursive, and the handlers take it themselves through AppendRow.
    if (!s.subscribed.insert(&mediation).second) {
      return;
    }
  }
  for (AdFormatEvents* format :
       {&mediation.Interstitial, &mediation.Rewarded, &mediation.AppOpen, &mediation.Banner}) {
    format->OnAdRevenuePaidEvent.Add([](const std::string& unit, const AdInfo& info) {
      NewAdImpression(info.networkName, info.adFormat, unit, info.placement, info.revenue);
    });
  }
}

// rowTail starts with the tab after the sequence number.
void GameAnalytics::AppendRow(const char* fileName, const char* header,
                              const std::string& rowTail) {
  ServiceState& s = State();
  // Held through the file write as well, so numbers are given out and rows written in the same
  // order.
  std::lock_guard lock(s.mutex);
  if (!s.initialized) {
    engine::LogWarning("analytics: a row for {} came before the service was initialised", fileName);
    return;
  }
  // Compared as text, not by pointer. The answer picks counter and table together, so each table
  // has its own unbroken numbering.
  const bool impression = std::string_view(fileName) == kImpressionsFile;
  long long& seq = impression ? s.impressionSeq : s.seq;
  TelemetryTable& table = impression ? s.impressions : s.events;
  std::string error;
  // The row carries seq + 1, but the counter moves only after the append succeeds. If row 4 fails,
  // the next row is tried as 4 again and no gap appears.
  if (!table.Append(s.folder, fileName, header, std::to_string(seq + 1) + rowTail, error)) {
    engine::LogError("analytics: {}", error);
    return;
  }
  ++seq;
}

const char* GameAnalytics::ToText(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  // Reached only by a value outside the enumerators. Having no default case lets compilers warn
  // when a new enumerator isn't handled.
  return "";
}

const char* GameAnalytics::ToText(AdAction action) {
  switch (action) {
    case AdAction::Show:
      return "show";
    case AdAction::Clicked:
      return "clicked";
    case AdAction::FailedShow:
      return "failed_show";
    case AdAction::RewardReceived:
      return "reward_received";
  }
  return "";
}

const char* GameAnalytics::ToText(AdType type) {
  switch (type) {
    case AdType::Interstitial:
      return "interstitial";
    case AdType::RewardedVideo:
      return "rewarded_video";
    case AdType::Banner:
      return "banner";
    case AdType::AppOpen:
      return "app_open";
  }
  return "";
}

}  // namespace sdk
