#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/singleton.h"
#include "sdk/attribution/attribution.h"

/// Sends attribution events by token for the cross-promotion panel's impressions and
/// clicks. One event object is made per distinct token and reused for every later send.
class AdJustHelper final : public Assets::Scripts::Common::Singleton<AdJustHelper> {
 public:
  /// Event objects by token (blanks removed).
  std::map<std::string, std::shared_ptr<sdk::AttributionEvent>> adjustEvents;

  /// Tracks one event for token, blanks removed; a token of blanks only sends nothing.
  void SendAdjustEvent(const std::string& token);

 private:
  friend class Assets::Scripts::Common::Singleton<AdJustHelper>;
  AdJustHelper() = default;
  std::mutex mutex_;
};
