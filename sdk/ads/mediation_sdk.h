#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace sdk {

/// What the network tells about one ad with its events.
struct AdInfo {
  std::string adUnitIdentifier;
  /// "INTER", "REWARDED", "APPOPEN" or "BANNER".
  std::string adFormat;
  /// The demand source that filled it.
  std::string networkName;
  std::string placement;
  /// Impression revenue in US dollars; 0 before the ad was shown.
  double revenue = 0.0;
};

/// Why a load or a display failed.
enum class AdErrorCode { Unspecified, NoFill, NetworkError, NetworkTimeout, AdDisplayFailed };

struct ErrorInfo {
  std::string message;
  AdErrorCode code = AdErrorCode::Unspecified;
};

/// The name of an error code, as logs print it ("NoFill").
const char* ToText(AdErrorCode code);

/// A list of listeners that any thread may raise and change. Raising calls a copy of the
/// list, so a listener may add or remove listeners.
template <typename... Args>
class AdEvent {
 public:
  using Listener = std::function<void(Args...)>;

  /// Adds a listener; returns an id for Remove.
  int Add(Listener listener) {
    std::lock_guard lock(mutex_);
    listeners_[++next_] = std::move(listener);
    return next_;
  }
  void Remove(int id) {
    std::lock_guard lock(mutex_);
    listeners_.erase(id);
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    listeners_.clear();
  }
  void Raise(Args... args) const {
    std::map<int, Listener> copy;
    {
      std::lock_guard lock(mutex_);
      copy = listeners_;
    }
    for (auto& [id, listener] : copy) {
      listener(args...);
    }
  }

 private:
  mutable std::mutex mutex_;
  std::map<int, Listener> listeners_;
  int next_ = 0;
};

/// Every event an ad format can raise. Each format raises the ones its kind has: an
/// interstitial is never rewarded and a banner is never hidden.
struct AdFormatEvents {
  AdEvent<std::string, AdInfo> OnAdLoadedEvent;
  AdEvent<std::string, ErrorInfo> OnAdLoadFailedEvent;
  AdEvent<std::string, AdInfo> OnAdDisplayedEvent;
  AdEvent<std::string, ErrorInfo, AdInfo> OnAdDisplayFailedEvent;
  AdEvent<std::string, AdInfo> OnAdClickedEvent;
  AdEvent<std::string, AdInfo> OnAdHiddenEvent;
  AdEvent<std::string, AdInfo> OnAdRevenuePaidEvent;
  /// Rewarded videos only: the viewer watched to the end.
  AdEvent<std::string, AdInfo> OnAdReceivedRewardEvent;
  /// Banners only.
  AdEvent<std::string, AdInfo> OnAdExpandedEvent;
  AdEvent<std::string, AdInfo> OnAdCollapsedEvent;
};

/// Where a banner sits on the screen.
enum class BannerPosition { BottomCenter, TopCenter };

/// The calls and events of an ad mediation SDK, as the game's ad adapter uses them. Calls
/// are made on the main thread; events may arrive on any thread. A platform build puts the
/// real SDK behind this; the desktop has SimulatedAdNetwork.
class MediationSdk {
 public:
  virtual ~MediationSdk() = default;

  virtual bool IsInitialized() const = 0;
  virtual void SetSdkKey(const std::string& key) = 0;
  /// Starts the SDK; OnSdkInitializedEvent follows when it is ready (or never).
  virtual void InitializeSdk() = 0;

  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  virtual void ShowInterstitial(const std::string& adUnitId) = 0;

  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

  virtual void LoadAppOpenAd(const std::string& adUnitId) = 0;
  virtual bool IsAppOpenAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowAppOpenAd(const std::string& adUnitId) = 0;

  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  /// Colour behind the banner's creative, components 0..1.
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, float r, float g, float b,
                                        float a) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;

  AdEvent<> OnSdkInitializedEvent;
  AdFormatEvents Interstitial;
  AdFormatEvents Rewarded;
  AdFormatEvents AppOpen;
  AdFormatEvents Banner;
};

/// The process's mediation SDK: installed by the host (or a test), else the simulated
/// network made from the data folder's settings on first use.
class Mediation {
 public:
  /// The installed SDK, made on first use.
  static std::shared_ptr<MediationSdk> Current();
  /// Replaces the process's SDK (nullptr: the next Current makes a fresh simulated one).
  static void Install(std::shared_ptr<MediationSdk> sdk);
};

}  // namespace sdk
