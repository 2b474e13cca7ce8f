#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace sdk {

class MediationSdk;

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { Show, Clicked, FailedShow, RewardReceived };
enum class AdType { Interstitial, RewardedVideo, Banner, AppOpen };

/// Stand-in for the game analytics service. Every event is appended as one row to the
/// table "analytics_events.tsv" in the persistent data folder (a header row, then
/// seq, category, status, type, network, name). Remote configuration values are text,
/// read from "remote_config.json" there when the service initialises; an absent file
/// means every query gets its default. The build's "analytics.gameKey" and
/// "analytics.secretKey" name the game to the back end; they are never written or logged.
/// Without a data folder the rows are kept in memory (TelemetryTable).
class GameAnalytics {
 public:
  static constexpr const char* kEventsFile = "analytics_events.tsv";
  static constexpr const char* kRemoteConfigFile = "remote_config.json";
  /// Impression-level ad revenue: a header row, then seq, network, format, ad unit,
  /// placement, revenue in US dollars.
  static constexpr const char* kImpressionsFile = "ad_impressions.tsv";

  /// Opens the service on a data folder; safe to call again (later calls re-read the
  /// remote configuration).
  static void Initialize(const std::filesystem::path& dataFolder);
  static bool IsInitialized();
  static void NewProgressionEvent(ProgressionStatus status, std::string_view progression);
  static void NewAdEvent(AdAction action, AdType type, std::string_view network,
                         std::string_view placement);
  /// One paid ad impression. Callable from any thread.
  static void NewAdImpression(std::string_view network, std::string_view format,
                              std::string_view adUnit, std::string_view placement, double revenue);
  /// Records the revenue of every impression the mediation SDK reports, of every format.
  /// Subscribing the same SDK again changes nothing.
  static void SubscribeImpressionRevenue(MediationSdk& mediation);
  /// The remote value of key as text, or defaultValue when there is none.
  static std::string GetRemoteConfigsValueAsString(std::string_view key,
                                                   std::string_view defaultValue);
  /// Forgets the data folder and configuration (a new run of the process, in tests).
  static void Reset();
  /// Rows of both tables kept in memory because the service has no data folder.
  static std::size_t RowsKeptInMemory();

  static const char* ToText(ProgressionStatus status);
  static const char* ToText(AdAction action);
  static const char* ToText(AdType type);

 private:
  static void AppendRow(const char* fileName, const char* header, const std::string& rowTail);
  static void Append(std::string_view category, std::string_view status, std::string_view type,
                     std::string_view network, std::string_view name);
};

}  // namespace sdk
