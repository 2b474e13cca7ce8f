/*
 * Setters store the new state before raising any event, so a handler that reads the item sees the
 * new value, and a specific event runs before the general change event.
 */
#include "crosspromo/cross_promo_item.h"

#include <utility>

namespace LarkmoorSDK {

void CrossPromoItem::SetCachePath(std::string path) {
  // An empty path never clears a stored one, so WasDownloaded stays true once it is.
  if (path.empty() || path == _cachePath) {
    return;
  }
  _cachePath = std::move(path);
  Raise(OnDownloadCompletedEvent);
  Raise(OnChangeEvent);
}

void CrossPromoItem::SetIsDownloading(bool value) {
  if (value == _isDownloading) {
    return;
  }
  _isDownloading = value;
  Raise(OnChangeEvent);
}

void CrossPromoItem::SetIsSkipped(bool value) {
  if (value == _isSkipped) {
    return;
  }
  _isSkipped = value;
  Raise(OnChangeEvent);
}

void CrossPromoItem::OnImpression() {
  ++impressions_;
  Raise(OnImpressionEvent);
  Raise(OnChangeEvent);
}

void CrossPromoItem::NotifyChange() {
  Raise(OnChangeEvent);
}

void CrossPromoItem::Raise(const std::vector<Handler>& handlers) {
  // A copy: a handler may add or drop handlers while the list runs.
  const std::vector<Handler> copy = handlers;
  for (const Handler& handler : copy) {
    // Calling an empty std::function would throw std::bad_function_call.
    if (handler) {
      handler(*this);
    }
  }
}

}  // namespace LarkmoorSDK
