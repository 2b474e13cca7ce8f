#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "common/game_event.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class AdsDebugPanel;

/// The one place the game asks for advertising: rewarded videos by reward kind, interstitials
/// at breaks, readiness for the reward buttons. This base class owns the singleton, the
/// pending reward, the ad timing values and the forced-interstitial timer; its network
/// operations do nothing (no video is ever ready). A mediation adapter derives from it.
class BaseAdsManager : public engine::Component {
 public:
  enum class RewardType : std::int32_t {
    Null = 0,
    Get_Ink = 1,
    Skip_Level = 2,
    Get_Money = 3,
    Double_Money = 4,
    Test = 5,
    FreeSkin = 6,
  };

  /// The live manager.
  static inline engine::Ref<BaseAdsManager> INSTANCE;
  /// Seconds between interstitials at breaks, idle time before the idle timer fires, and
  /// the period of the forced interstitial. Replaced by remote values at start-up.
  static inline float INTER_ADS = 25.0f;
  static inline float AFK_ADS = 30.0f;
  static inline float FORCE_ADS = 40.0f;
  static inline float INTER_ADS_R = 25.0f;
  static inline float AFK_ADS_R = 30.0f;
  static inline float FORCE_ADS_R = 40.0f;
  static inline float INTER_ADS_D = 25.0f;
  static inline float AFK_ADS_D = 30.0f;
  static inline float FORCE_ADS_D = 40.0f;
  /// Order afk, force, inter.
  static inline std::array<float, 3> defaultData{AFK_ADS_D, FORCE_ADS_D, INTER_ADS_D};
  static inline std::array<float, 3> remoteData{AFK_ADS_R, FORCE_ADS_R, INTER_ADS_R};
  /// Kind of the rewarded video asked for last.
  static inline RewardType rewardType = RewardType::Null;

  /// Global time scale captured on the first frame, restored after full-screen ads.
  float originTimeScale = 1.0f;
  /// Grants the reward of the pending rewarded video.
  std::function<void()> rewardCallback;
  /// An app-open ad is open.
  bool isopend = false;
  /// Raised by the adapter after an interstitial closed.
  GameEvent onCloseInterstitial;
  /// The forced-interstitial routine is running.
  bool crunning = false;
  engine::Coroutine ForceInter;

  /// Network name used in ad analytics events.
  virtual std::string GaSdkName() { return "admob"; }
  virtual void InitSDK() {}
  virtual void PlayerRewardAds() {}
  virtual bool RewardedAdsIsReady() { return false; }
  virtual void NotShowOpenAd() {}
  /// Shows an interstitial if the cooldown has passed.
  virtual void ShowNormalInterstitial() {}

  /// Asks for a rewarded video; callback runs at most once, on the main thread, only after
  /// the network reports the reward earned.
  void ShowRewardAds(RewardType rType, std::function<void()> callback);
  /// The analytics placement of the pending reward kind; empty for Null and FreeSkin.
  std::string GetGAPlacementByRewardType() const;
  /// Time scale 0 and game audio paused, and back.
  void StopTime();
  void ResetTime();
  void OnApplicationPauseOnAds(bool isPaused);
  /// Reads the three timing values from remote configuration.
  static void MyOnRemoteConfigsUpdateFunction();
  /// Starts the forced-interstitial timer unless it is running.
  void showForceInterstitial();
  void stopForceInterstitial();
  engine::Routine ForceInterTimer();

  void Awake() override;
  void Start() override;
  void Update() override {}

 protected:
  /// Shows an interstitial unconditionally.
  virtual void ShowInterstitial() {}

 private:
  void UpdateCountdown(engine::GameObject* overlay, float t);
};

/// What the ad manager reports to an on-screen debug panel, when one is present. The first
/// live panel is `instance`; a subclass that overrides Awake calls this one.
class AdsDebugPanel : public engine::Component {
 public:
  static inline engine::Ref<AdsDebugPanel> instance;

  void Awake() override {
    if (!instance) {
      instance = this;
    }
  }
  virtual void initData(const std::array<float, 3>& num) = 0;
  virtual void initRemoteData(const std::array<float, 3>& num) = 0;
  virtual void updateForceTimeInterval(float time) = 0;
  virtual void resetForceTime() = 0;
};
