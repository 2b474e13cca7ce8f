/*
 * Strips whitespace from a token, finds or creates its event under the lock, and tracks it after
 * unlocking.
 */
#include "analytics/ad_just_helper.h"

#include <algorithm>
#include <cctype>

void AdJustHelper::SendAdjustEvent(const std::string& token) {
  std::string key = token;
  std::erase_if(key, [](unsigned char c) { return std::isspace(c) != 0; });
  if (key.empty()) {
    return;
  }
  std::shared_ptr<sdk::AttributionEvent> event;
  {
    std::lock_guard lock(mutex_);
    std::shared_ptr<sdk::AttributionEvent>& slot = adjustEvents[key];
    if (!slot) {
      slot = std::make_shared<sdk::AttributionEvent>(key);
    }
    // This shared copy keeps the event alive outside the lock.
    event = slot;
  }
  sdk::Attribution::TrackEvent(*event);
}
