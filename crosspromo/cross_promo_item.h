#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace LarkmoorSDK {

/// The record of one promotion asset. The panel makes one per click and counts its
/// impressions; the other fields are the record SDK clients fill. Main thread only.
class CrossPromoItem {
 public:
  using Handler = std::function<void(CrossPromoItem&)>;

  static constexpr std::string_view DefaultCrossPromoFormat = "default";

  std::string id, name, fileUrl, md5;
  std::string campaignId, campaignName, gameId;
  /// The promoted app's package id.
  std::string appId;
  std::string creativeId, creativeName;
  std::string format{DefaultCrossPromoFormat};
  std::int32_t score = 0;
  std::int32_t delay = 0;

  /// Raised after any change of the record.
  std::vector<Handler> OnChangeEvent;
  /// Raised when a cache path is set.
  std::vector<Handler> OnDownloadCompletedEvent;
  /// Raised after each counted impression.
  std::vector<Handler> OnImpressionEvent;

  std::map<std::string, std::string>& GATrackingParameters() { return gaTrackingParameters_; }
  std::int32_t OriginalIndex() const { return originalIndex_; }
  void SetOriginalIndex(std::int32_t index) { originalIndex_ = index; }

  /// The local path of the cached file; empty before the download.
  const std::string& CachePath() const { return _cachePath; }
  /// Stores a new non-empty path, then raises OnDownloadCompletedEvent and OnChangeEvent;
  /// an empty or unchanged path does nothing.
  void SetCachePath(std::string path);
  /// True exactly when CachePath is not empty.
  bool WasDownloaded() const { return !_cachePath.empty(); }

  bool IsDownloading() const { return _isDownloading; }
  /// Stores a changed value and raises OnChangeEvent.
  void SetIsDownloading(bool value);
  bool IsSkipped() const { return _isSkipped; }
  /// Stores a changed value and raises OnChangeEvent.
  void SetIsSkipped(bool value);

  std::int64_t Impressions() const { return impressions_; }
  /// Counts one impression, then raises OnImpressionEvent and OnChangeEvent.
  void OnImpression();
  /// Raises OnChangeEvent.
  void NotifyChange();

 private:
  void Raise(const std::vector<Handler>& handlers);

  std::map<std::string, std::string> gaTrackingParameters_;
  std::int32_t originalIndex_ = 0;
  std::string _cachePath;
  bool _isDownloading = false;
  bool _isSkipped = false;
  std::int64_t impressions_ = 0;
};

}  // namespace LarkmoorSDK
