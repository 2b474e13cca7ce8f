#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/object.h"
#include "sdk/ads/ad_network_settings.h"
#include "sdk/ads/mediation_sdk.h"

namespace engine {
class GameObject;
}

namespace sdk {

class AdScreen;
class BannerView;

/// A mediation network that behaves like one on the desktop: loads fill or not after a
/// latency, shows fail at a rate, impressions pay, and every event is raised on the
/// network's own worker thread. Timing runs on the frames' real (unscaled) time: a hidden
/// object "AdNetwork", kept across scene loads, ticks the network each frame and holds
/// the ad screens. Each tick hands the events that fell due to the worker and waits until
/// they were raised, so a run on a manual clock repeats exactly.
class SimulatedAdNetwork final : public MediationSdk,
                                 public std::enable_shared_from_this<SimulatedAdNetwork> {
 public:
  /// The network's demand source, as ad info names it.
  static constexpr const char* kNetworkName = "Simulated";

  explicit SimulatedAdNetwork(AdNetworkSettings settings = {});
  ~SimulatedAdNetwork() override;

  bool IsInitialized() const override { return initialized_; }
  void SetSdkKey(const std::string& key) override { keySet_ = !key.empty(); }
  void InitializeSdk() override;

  void LoadInterstitial(const std::string& adUnitId) override;
  bool IsInterstitialReady(const std::string& adUnitId) const override;
  void ShowInterstitial(const std::string& adUnitId) override;
  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) const override;
  void ShowRewardedAd(const std::string& adUnitId) override;
  void LoadAppOpenAd(const std::string& adUnitId) override;
  bool IsAppOpenAdReady(const std::string& adUnitId) const override;
  void ShowAppOpenAd(const std::string& adUnitId) override;
  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& adUnitId, float r, float g, float b,
                                float a) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;

  const AdNetworkSettings& settings() const { return settings_; }
  /// Advances the network's clock by seconds and raises what fell due. The "AdNetwork"
  /// object calls it once a frame with the frame's real time step.
  void Tick(double seconds);
  /// The network's clock: seconds of ticks since it was made.
  double now() const { return now_; }

  // ---- the full-screen ad on screen, for the player's buttons and for scripts ----

  /// Whether a full-screen ad is on screen.
  bool IsShowingFullscreen() const;
  /// Seconds until the open ad may be closed (a rewarded video: until it is earned).
  double FullscreenSecondsLeft() const;
  /// Closes the open ad as its close button does; a rewarded video closed before its end
  /// earns nothing. False when none is open or it cannot be closed yet.
  bool CloseFullscreen();
  /// Clicks the open ad's creative.
  void ClickFullscreen();
  /// Whether the banner strip is on screen (created, loaded and shown).
  bool IsBannerVisible() const;
  /// Clicks the banner.
  void ClickBanner();

  /// Called by the ad screen once a frame with the real time step.
  void AdvanceScreen(double seconds);

 private:
  enum class Format { Interstitial, Rewarded, AppOpen, Banner };
  struct Unit {
    Format format = Format::Interstitial;
    bool loading = false;
    bool loaded = false;
    // banner
    bool created = false;
    bool shown = false;
    double nextRefresh = 0.0;
    float background[4] = {0, 0, 0, 1};
  };
  struct Scheduled {
    double due = 0.0;
    long long order = 0;
    std::function<void()> action;  // runs on the main thread; may post events
  };
  struct Showing {
    std::string unit;
    Format format = Format::Interstitial;
    double elapsed = 0.0;
    double length = 0.0;
    bool rewarded = false;
    AdInfo info;
  };

  AdFormatEvents& EventsOf(Format format);
  const AdFormatSettings& SettingsOf(Format format) const;
  static const char* FormatName(Format format);
  AdInfo InfoFor(const std::string& unit, Format format, bool paid) const;
  Unit& UnitOf(const std::string& adUnitId, Format format);
  bool IsReady(const std::string& adUnitId, Format format) const;
  void Load(const std::string& adUnitId, Format format);
  void Show(const std::string& adUnitId, Format format);
  void LoadBanner(const std::string& adUnitId);
  void RefreshBanners();
  bool Roll(double chance);
  void At(double delay, std::function<void()> action);
  /// Queues an event to be raised on the worker with the next delivery.
  void Post(std::function<void()> raise);
  /// Hands the queued events to the worker and waits until they were raised.
  void Deliver();
  void EndFullscreen(bool completed);
  void EnsureHost();
  /// Builds the hidden page of a loaded full-screen format, once.
  void PrepareScreen(Format format);
  void UpdateBannerView();
  void WorkerLoop();

  AdNetworkSettings settings_;
  std::mt19937 random_;
  bool keySet_ = false;
  bool initializing_ = false;
  bool initialized_ = false;
  double now_ = 0.0;
  long long order_ = 0;
  // Keyed by format too: a build without ids gives every format the same (empty) id.
  std::map<std::pair<Format, std::string>, Unit> units_;
  std::vector<Scheduled> scheduled_;
  std::unique_ptr<Showing> showing_;
  std::string bannerUnit_;
  engine::Ref<engine::GameObject> host_;
  engine::Ref<AdScreen> screen_;
  // Hidden pages of loaded ads, one a format, taken when an ad of the format shows.
  std::map<Format, engine::Ref<AdScreen>> readyScreens_;
  engine::Ref<BannerView> bannerView_;

  // The worker: events go in as closures and come out raised, in order.
  std::vector<std::function<void()>> outbox_;
  std::mutex workerMutex_;
  std::condition_variable workerWake_;
  std::condition_variable workerDone_;
  std::deque<std::function<void()>> inbox_;
  long long handed_ = 0;
  long long raised_ = 0;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace sdk
