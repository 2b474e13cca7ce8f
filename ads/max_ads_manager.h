#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/base_ads_manager.h"
#include "sdk/ads/mediation_sdk.h"
#include "sdk/analytics/game_analytics.h"

/// The ad manager that ships: drives the mediation SDK for app-open ads (on return to the
/// game after it was really away), interstitials (at breaks, behind a cooldown), rewarded videos
/// (reward handed to the main thread) and one bottom banner (re-shown after every scene load). It
/// pauses the game while a full-screen ad is open and retries failed loads with back-off. SDK
/// events may come from any thread: each is handed to the main thread through
/// ThreadedCallbackManager before it touches game state.
class MAXAdsManager final : public BaseAdsManager {
 public:
  /// A return after the window was only out of focus offers the app-open ad once it was
  /// away longer than this; a return from minimised or hidden always does.
  static constexpr double kUnfocusedSecondsAway = 60.0;

  /// The mediation SDK key and ad unit ids; from the build settings ("ads" section)
  /// unless the scene sets them.
  std::string SDK_KEY_STR;
  std::string openScreenAppId;
  std::string interstitialAdsAppId;
  std::string bannerAppid;
  std::string rewardedAppId;
  /// Interstitial cooldown in seconds; INTER_ADS replaces it once the SDK is up.
  float LoopInterstitialCD = 40.0f;
  /// Seconds after a scene load before the banner is shown again.
  float bannerDelay = 5.0f;

  // Internal state, readable for the debug panel and tests.
  bool canOpenAd = false;
  bool appopened = false;
  bool _startLoopInterstitialAds = false;
  float _loopInterstitialTimer = 0.0f;
  bool _startTouchInterstitialAds = false;
  float _touchInterstitialTimer = 0.0f;
  /// Consecutive load failures, shared by interstitial and rewarded video.
  int retryAttempt = 0;

  MAXAdsManager();

  std::string GaSdkName() override;
  void InitSDK() override;
  void PlayerRewardAds() override;
  bool RewardedAdsIsReady() override;
  void NotShowOpenAd() override;
  void ShowNormalInterstitial() override;

  void StartLoopInterstitial();
  void StartTouchInterstitial();
  void ResetLoopInterstitial();
  void ResetTouchInterstitial();
  /// Releases the boot scene's hand-over and restarts both interstitial timers.
  void ProcessLoadPage();
  /// Shows the app-open ad when one may be shown and is ready.
  void ShowAdIfReady();
  /// The idle-touch timer; the frame step does not run it.
  void ProcessTouchInterstitial();
  /// Asks whether the internet answers: a HEAD request to the address of the build
  /// setting "net.internetCheckUrl", 5 s at most; calls back true only for a 200 reply.
  engine::Routine CheckInternetConnection(std::function<void(bool)> result);
  /// The SDK in use (nullptr before InitSDK).
  sdk::MediationSdk* mediation() const { return sdk_.get(); }

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 protected:
  void ShowInterstitial() override;

 private:
  template <typename... Args, typename Handler>
  void Subscribe(sdk::AdEvent<Args...>& event, Handler handler);
  void OnSdkInitialized();
  void InitializeAppOpenAds();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void InitializeBannerAds();
  void LoadInterstitial();
  void LoadRewardedAd();
  void ProcessLoopInterstitial();
  void ProcessGetReward();
  void RetryLoad(void (MAXAdsManager::*load)());
  void ReportAdEvent(sdk::AdAction action, sdk::AdType type, const std::string& placement);

  std::shared_ptr<sdk::MediationSdk> sdk_;
  std::vector<std::function<void()>> unsubscribe_;
  int sceneListener_ = 0;
};
