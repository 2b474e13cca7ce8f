/*
 * Connects the game's ad requests to a mediation SDK. InitSDK starts the SDK, and its initialised
 * event leads to OnSdkInitialized, which sets up app-open, interstitial, rewarded and banner ads
 * in turn. SDK events go through Subscribe onto the main thread, where handlers stop or restore
 * time, report analytics, reload or pay the reward. Break interstitials are paced by
 * _loopInterstitialTimer: Update advances it, and showing one, earning a reward or releasing the
 * boot scene sets it back to zero.
 */
#include "ads/max_ads_manager.h"

#include <algorithm>
#include <cmath>

#include "ads/boot_gate.h"
#include "ads/debug_manager.h"
#include "ads/threaded_callback_manager.h"
#include "common/common_tools.h"
#include "common/delay_processor.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/net/http_probe.h"
#include "engine/platform/app_absence.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/build_settings.h"
#include "sdk/cloud/cloud_app.h"

using Assets::Scripts::Common::CommonTools;
using Assets::Scripts::Common::DelayProcessor;
using sdk::AdAction;
using sdk::AdType;

namespace {

// Reloads wait 2^attempt seconds, the exponent capped here: 2, 4, ... 32, then 64 s.
constexpr int kMaxRetryExponent = 6;
constexpr const char* kBootObjectName = "GameInit";
constexpr const char* kInterstitialPlacement = "Interstitial";
// App-open ads are reported to analytics with the interstitial type; this placement is what tells
// them apart.
constexpr const char* kOpenAppPlacement = "OpenApp";
constexpr const char* kBannerPlacement = "Banner";

std::string Setting(const char* key) {
  return engine::BuildSettings::Current().Find(key).value_or("");
}

// For log lines only. Unlike the analytics placement, it also names Null and FreeSkin.
const char* RewardTypeName(BaseAdsManager::RewardType type) {
  using R = BaseAdsManager::RewardType;
  switch (type) {
    case R::Null:
      return "Null";
    case R::Get_Ink:
      return "Get_Ink";
    case R::Skip_Level:
      return "Skip_Level";
    case R::Get_Money:
      return "Get_Money";
    case R::Double_Money:
      return "Double_Money";
    case R::Test:
      return "Test";
    case R::FreeSkin:
      return "FreeSkin";
  }
  return "Null";
}

DebugManager* Panel() {
  return DebugManager::instance.Get();
}

// A glance at another window is not leaving the game; hidden, or out of focus for long, is.
bool CameBackFromAway(engine::Engine& engine) {
  // Without an AppAbsence system nothing can be measured, so the return counts as coming back from
  // away.
  const auto* absence = engine.GetSystem<engine::AppAbsence>();
  return absence == nullptr || absence->hidden ||
         absence->seconds > MAXAdsManager::kUnfocusedSecondsAway;
}

}  // namespace

DG_REGISTER_COMPONENT(MAXAdsManager, "MAXAdsManager") {
  type.Field("SDK_KEY_STR", &MAXAdsManager::SDK_KEY_STR);
  type.Field("openScreenAppId", &MAXAdsManager::openScreenAppId);
  type.Field("interstitialAdsAppId", &MAXAdsManager::interstitialAdsAppId);
  type.Field("bannerAppid", &MAXAdsManager::bannerAppid);
  type.Field("rewardedAppId", &MAXAdsManager::rewardedAppId);
  type.Field("LoopInterstitialCD", &MAXAdsManager::LoopInterstitialCD);
}

MAXAdsManager::MAXAdsManager()
    : SDK_KEY_STR(Setting("ads.sdkKey")),
      openScreenAppId(Setting("ads.openScreenAppId")),
      interstitialAdsAppId(Setting("ads.interstitialAdsAppId")),
      bannerAppid(Setting("ads.bannerAppid")),
      rewardedAppId(Setting("ads.rewardedAppId")) {}

std::string MAXAdsManager::GaSdkName() {
  return engine::BuildSettings::Current().Find("ads.networkName").value_or("max");
}

// Registers a handler for an SDK event and remembers how to remove it. The event is held by
// reference in unsubscribe_, so it must outlive that list, which OnDestroy empties.
template <typename... Args, typename Handler>
void MAXAdsManager::Subscribe(sdk::AdEvent<Args...>& event, Handler handler) {
  // The SDK may raise this on any thread: the handler runs on the main thread, next frame,
  // and only while this manager lives.
  const engine::Ref<MAXAdsManager> self = this;
  // The arguments are captured by value because the SDK's call has returned by the time the queued
  // handler runs. The manager is looked up again at that point, since it may have been destroyed
  // in between.
  const int id = event.Add([self, handler](Args... args) {
    ThreadedCallbackManager::AddCallback([self, handler, args...] {
      if (MAXAdsManager* manager = self.Get()) {
        handler(*manager, args...);
      }
    });
  });
  unsubscribe_.push_back([&event, id] { event.Remove(id); });
}

// Called from BaseAdsManager::Awake. Everything that uses the SDK depends on sdk_ being set here;
// a manager that retired in Awake never gets one, which is why the entry points test it.
void MAXAdsManager::InitSDK() {
  ThreadedCallbackManager::EnsureExists();
  if (!sdk_) {
    sdk_ = sdk::Mediation::Current();
  }
  if (sdk_->IsInitialized()) {
    return;
  }
  if (SDK_KEY_STR.empty()) {
    engine::LogWarning("ads: the build sets no SDK key (ads.sdkKey)");
  }
  // Subscribed before InitializeSdk, so the event cannot be raised while nobody listens.
  Subscribe(sdk_->OnSdkInitializedEvent, [](MAXAdsManager& m) { m.OnSdkInitialized(); });
  sdk_->SetSdkKey(SDK_KEY_STR);
  sdk_->InitializeSdk();
}

void MAXAdsManager::OnSdkInitialized() {
  engine::Log("{} SDK Init Success!", GaSdkName());
  InitializeAppOpenAds();
  InitializeInterstitialAds();
  // Both timers start from zero here, so the time spent initialising the SDK does not count
  // towards the first interstitial.
  _loopInterstitialTimer = 0.0f;
  _startLoopInterstitialAds = true;
  _startTouchInterstitialAds = true;
  _touchInterstitialTimer = 0.0f;
  InitializeRewardedAds();
  InitializeBannerAds();
  sdk::CloudApp::CheckAndFixDependenciesAsync(
      [self = engine::Ref<MAXAdsManager>(this)](sdk::CloudApp::DependencyStatus status) {
        if (status == sdk::CloudApp::DependencyStatus::Available) {
          sdk::CloudApp::DefaultInstance();
          return;
        }
        engine::LogError("Could not resolve all cloud app dependencies: {}",
                         sdk::CloudApp::ToText(status));
      });
}

void MAXAdsManager::Start() {
  // The base part hands the reference values to the debug panel and captures the time scale that
  // ResetTime restores.
  BaseAdsManager::Start();
  if (sdk_) {
    sdk::GameAnalytics::SubscribeImpressionRevenue(*sdk_);
  }
}

void MAXAdsManager::Update() {
  ProcessLoopInterstitial();
}

void MAXAdsManager::OnDestroy() {
  // Without this the SDK would keep calling handlers registered by a manager that is gone.
  for (auto& remove : unsubscribe_) {
    remove();
  }
  unsubscribe_.clear();
  // Zero means that no scene listener was added. The engine is tested as well, because this may
  // run while it is shutting down.
  if (sceneListener_ != 0 && engine::Engine::HasCurrent()) {
    engine::Scenes(engine()).RemoveSceneLoaded(sceneListener_);
  }
  sceneListener_ = 0;
}

void MAXAdsManager::ReportAdEvent(AdAction action, AdType type, const std::string& placement) {
  sdk::GameAnalytics::NewAdEvent(action, type, GaSdkName(), placement);
}

// Schedules one more load after a wait that doubles with retryAttempt: attempt 3 waits 8 s. The
// load is passed as a member pointer so that interstitials and rewarded videos share this code.
// They share the counter too, so a successful load of either kind shortens the next wait of both.
void MAXAdsManager::RetryLoad(void (MAXAdsManager::*load)()) {
  const int exponent = std::min(kMaxRetryExponent, retryAttempt);
  const float delay = std::ldexp(1.0f, exponent);
  const engine::Ref<MAXAdsManager> self = this;
  Invoke(
      [self, load] {
        if (MAXAdsManager* m = self.Get()) {
          (m->*load)();
        }
      },
      delay);
}

// ---- app-open ads ----

void MAXAdsManager::InitializeAppOpenAds() {
  sdk::AdFormatEvents& e = sdk_->AppOpen;
  Subscribe(e.OnAdLoadedEvent,
            [](MAXAdsManager& m, std::string, sdk::AdInfo) { m.ShowAdIfReady(); });
  // A failed load also releases the boot scene; otherwise the game would wait for an ad that is
  // not coming.
  Subscribe(e.OnAdLoadFailedEvent, [](MAXAdsManager& m, std::string, sdk::ErrorInfo) {
    m.ProcessLoadPage();
    m.ReportAdEvent(AdAction::FailedShow, AdType::Interstitial, kOpenAppPlacement);
  });
  Subscribe(e.OnAdDisplayedEvent, [](MAXAdsManager& m, std::string, sdk::AdInfo) {
    m.isopend = true;
    m.StopTime();
  });
  // Time is restored and the next ad requested before the boot scene is released, so the game does
  // not take over with time stopped.
  Subscribe(e.OnAdHiddenEvent, [](MAXAdsManager& m, std::string, sdk::AdInfo) {
    m.isopend = false;
    m.ResetTime();
    m.sdk_->LoadAppOpenAd(m.openScreenAppId);
    m.ProcessLoadPage();
  });
  sdk_->LoadAppOpenAd(openScreenAppId);
}

// Runs when an app-open ad has loaded and when the player comes back. It shows an ad only if
// canOpenAd permits it, and NotShowOpenAd then withdraws the permission whether or not one was
// shown. The reload after a closed ad therefore does not pop up in the middle of play; the next
// permission comes from OnApplicationPause.
void MAXAdsManager::ShowAdIfReady() {
  engine::Log("App Open Show");
  const bool show = canOpenAd && !isopend && sdk_ && sdk_->IsAppOpenAdReady(openScreenAppId);
  if (show) {
    sdk_->ShowAppOpenAd(openScreenAppId);
    ReportAdEvent(AdAction::Show, AdType::Interstitial, kOpenAppPlacement);
  }
  NotShowOpenAd();
  if (!show) {
    // Nothing will close, so nothing would release the boot scene: release it now.
    ProcessLoadPage();
  }
}

void MAXAdsManager::NotShowOpenAd() {
  canOpenAd = false;
  appopened = true;
}

void MAXAdsManager::OnApplicationPause(bool paused) {
  engine::Log("App Open Show1111");
  // Only a return to the game matters, and only after the first app-open attempt has been settled;
  // until then start-up handles the ad itself.
  if (paused || !appopened) {
    return;
  }
  if (!CameBackFromAway(engine())) {
    // The system can be used without a null test here: CameBackFromAway returns true when it is
    // missing.
    engine::Log("App open ad not offered: the window was only out of focus for {:.1f} s",
                engine().GetSystem<engine::AppAbsence>()->seconds);
    return;
  }
  engine::Log("App Open Show1111");
  canOpenAd = true;
  isopend = false;
  ShowAdIfReady();
  engine::Log("{}", paused ? "True" : "False");
}

// Lets the boot scene go on and restarts both interstitial timers, so play begins with a full
// cooldown. Once the boot object is gone the call does nothing, and the timers keep their values.
void MAXAdsManager::ProcessLoadPage() {
  engine::GameObject* boot = CommonTools::FindSceneRoot(kBootObjectName);
  if (boot == nullptr) {
    return;
  }
  if (auto* gate = boot->GetComponent<BootGate>()) {
    gate->AllowNext();
  }
  _loopInterstitialTimer = 0.0f;
  _touchInterstitialTimer = 0.0f;
}

// ---- interstitials ----

void MAXAdsManager::InitializeInterstitialAds() {
  sdk::AdFormatEvents& e = sdk_->Interstitial;
  Subscribe(e.OnAdLoadedEvent, [](MAXAdsManager& m, std::string, sdk::AdInfo) {
    engine::Log("开始加载插页广告");
    m.retryAttempt = 0;
  });
  Subscribe(e.OnAdLoadFailedEvent, [](MAXAdsManager& m, std::string, sdk::ErrorInfo error) {
    engine::Log("加载插页广告失败{}", error.message);
    // Counted before RetryLoad reads it, so the first failure waits 2 s, not 1 s.
    ++m.retryAttempt;
    m.ReportAdEvent(AdAction::FailedShow, AdType::Interstitial, kInterstitialPlacement);
    m.RetryLoad(&MAXAdsManager::LoadInterstitial);
  });
  Subscribe(e.OnAdDisplayedEvent, [](MAXAdsManager& m, std::string, sdk::AdInfo) {
    m.StopTime();
    m.ReportAdEvent(AdAction::Show, AdType::Interstitial, kInterstitialPlacement);
  });
  Subscribe(e.OnAdClickedEvent, [](MAXAdsManager& m, std::string, sdk::AdInfo) {
    m.ReportAdEvent(AdAction::Clicked, AdType::Interstitial, kInterstitialPlacement);
  });
  // The ad had loaded but could not be shown, so a new one is requested at once, without the
  // growing wait used for failed loads.
  Subscribe(e.OnAdDisplayFailedEvent,
            [](MAXAdsManager& m, std::string, sdk::ErrorInfo error, sdk::AdInfo) {
              engine::Log("播放插页广告失败{}", sdk::ToText(error.code));
              m.ReportAdEvent(AdAction::FailedShow, AdType::Interstitial, kInterstitialPlacement);
              m.LoadInterstitial();
            });
  // Listeners of onCloseInterstitial run last, when time and audio are already back and the next
  // ad has been requested.
  Subscribe(e.OnAdHiddenEvent, [](MAXAdsManager& m, std::string, sdk::AdInfo) {
    engine::Log("关闭插页广告");
    m.ResetTime();
    m.LoadInterstitial();
    m.onCloseInterstitial.Invoke();
  });
  LoadInterstitial();
}

void MAXAdsManager::LoadInterstitial() {
  sdk_->LoadInterstitial(interstitialAdsAppId);
}

void MAXAdsManager::ShowInterstitial() {
  if (sdk_) {
    sdk_->ShowInterstitial(interstitialAdsAppId);
  }
}

void MAXAdsManager::ShowNormalInterstitial() {
  // The cooldown must be strictly exceeded: with 30 s, a timer at exactly 30 still refuses. A
  // refused call leaves the timer running, so the next break can succeed.
  if (!(_loopInterstitialTimer > LoopInterstitialCD)) {
    return;
  }
  _loopInterstitialTimer = 0.0f;
  ShowInterstitial();
  if (DebugManager* panel = Panel()) {
    panel->setInterTime();
  }
}

void MAXAdsManager::ProcessLoopInterstitial() {
  if (!_startLoopInterstitialAds) {
    return;
  }
  // INTER_ADS is the value that counts; LoopInterstitialCD follows it. A change restarts the wait,
  // so time gathered under the old cooldown is not held against the new one.
  if (LoopInterstitialCD != INTER_ADS) {
    LoopInterstitialCD = INTER_ADS;
    _loopInterstitialTimer = 0.0f;
  }
  _loopInterstitialTimer += engine::Time::deltaTime();
}

void MAXAdsManager::ProcessTouchInterstitial() {
  if (!_startTouchInterstitialAds) {
    return;
  }
  _touchInterstitialTimer += engine::Time::deltaTime();
  if (DebugManager* panel = Panel()) {
    panel->updateAFKTimeInterval(_touchInterstitialTimer);
  }
  if (engine::Input::GetMouseButton(0) || engine::Input::GetMouseButtonDown(0) ||
      engine::Input::GetMouseButtonUp(0)) {
    _touchInterstitialTimer = 0.0f;
  }
  if (_touchInterstitialTimer > AFK_ADS) {
    _touchInterstitialTimer = 0.0f;
    _loopInterstitialTimer = 0.0f;
  }
}

void MAXAdsManager::StartLoopInterstitial() {
  _startLoopInterstitialAds = true;
  _loopInterstitialTimer = 0.0f;
}
void MAXAdsManager::StartTouchInterstitial() {
  _startTouchInterstitialAds = true;
  _touchInterstitialTimer = 0.0f;
}
void MAXAdsManager::ResetLoopInterstitial() {
  _loopInterstitialTimer = 0.0f;
}
void MAXAdsManager::ResetTouchInterstitial() {
  _touchInterstitialTimer = 0.0f;
}

// ---- rewarded videos ----

void MAXAdsManager::InitializeRewardedAds() {
  sdk::AdFormatEvents& e = sdk_->Rewarded;
  Subscribe(e.OnAdLoadedEvent,
            [](MAXAdsManager& m, std::string, sdk::AdInfo) { m.retryAttempt = 0; });
  // Same retry path as interstitials, but no analytics event is sent for a failed load.
  Subscribe(e.OnAdLoadFailedEvent, [](MAXAdsManager& m, std::string, sdk::ErrorInfo) {
    ++m.retryAttempt;
    m.RetryLoad(&MAXAdsManager::LoadRewardedAd);
  });
  Subscribe(e.OnAdDisplayedEvent, [](MAXAdsManager& m, std::string, sdk::AdInfo) {
    m.StopTime();
    m.ReportAdEvent(AdAction::Show, AdType::RewardedVideo, m.GetGAPlacementByRewardType());
  });
  Subscribe(e.OnAdDisplayFailedEvent, [](MAXAdsManager& m, std::string, sdk::ErrorInfo,
                                         sdk::AdInfo) {
    m.ReportAdEvent(AdAction::FailedShow, AdType::RewardedVideo, m.GetGAPlacementByRewardType());
    m.LoadRewardedAd();
  });
  Subscribe(e.OnAdClickedEvent, [](MAXAdsManager& m, std::string, sdk::AdInfo) {
    m.ReportAdEvent(AdAction::Clicked, AdType::RewardedVideo, m.GetGAPlacementByRewardType());
  });
  // Closing the video only restores time and requests the next one. Payment depends on the
  // separate reward event, so a video closed early pays nothing.
  Subscribe(e.OnAdHiddenEvent, [](MAXAdsManager& m, std::string, sdk::AdInfo) {
    m.ResetTime();
    m.LoadRewardedAd();
  });
  Subscribe(e.OnAdReceivedRewardEvent,
            [](MAXAdsManager& m, std::string, sdk::AdInfo) { m.ProcessGetReward(); });
  LoadRewardedAd();
}

void MAXAdsManager::LoadRewardedAd() {
  sdk_->LoadRewardedAd(rewardedAppId);
}

// Asks for the video and returns without waiting. The outcome arrives later through the rewarded
// events, and ProcessGetReward runs the callback.
void MAXAdsManager::PlayerRewardAds() {
  const bool ready = RewardedAdsIsReady();
  if (ready) {
    sdk_->ShowRewardedAd(rewardedAppId);
  }
  engine::Log("Reward is Loaded? :{} {}", ready ? "True" : "False", RewardTypeName(rewardType));
  if (ready) {
    engine::Log("Show reward ads success!{}", RewardTypeName(rewardType));
  } else {
    engine::Log("No reward ads to show: nothing was shown for {}", RewardTypeName(rewardType));
  }
}

bool MAXAdsManager::RewardedAdsIsReady() {
  engine::Log("Reward PlacementId:{}", rewardedAppId);
  return sdk_ && sdk_->IsRewardedAdReady(rewardedAppId);
}

void MAXAdsManager::ProcessGetReward() {
  // The event reached the main thread through the queue already: pay on this frame, the
  // one after the event. The state is settled first, so a callback that asks for another
  // video keeps its request.
  const bool pending = rewardType != RewardType::Null;
  // Back to Null before paying, so a second reward event for the same request finds nothing
  // pending.
  rewardType = RewardType::Null;
  // An earned reward also restarts the interstitial cooldown, so a break right after a video shows
  // no further ad.
  _loopInterstitialTimer = 0.0f;
  if (pending && rewardCallback) {
    // The call goes through a copy because the callback may ask for another video, and
    // ShowRewardAds would then replace rewardCallback while it is still running.
    const std::function<void()> pay = rewardCallback;
    pay();
  }
}

// ---- banner ----

void MAXAdsManager::InitializeBannerAds() {
  sdk_->CreateBanner(bannerAppid, sdk::BannerPosition::BottomCenter);
  sdk_->SetBannerBackgroundColor(bannerAppid, 0.0f, 0.0f, 0.0f, 1.0f);
  sdk::AdFormatEvents& e = sdk_->Banner;
  Subscribe(e.OnAdLoadedEvent, [](MAXAdsManager& m, std::string, sdk::AdInfo) {
    m.ReportAdEvent(AdAction::Show, AdType::Banner, kBannerPlacement);
  });
  Subscribe(e.OnAdLoadFailedEvent, [](MAXAdsManager& m, std::string unit, sdk::ErrorInfo) {
    m.ReportAdEvent(AdAction::FailedShow, AdType::Banner, kBannerPlacement);
    engine::Log("Load Banner Failed! {}", unit);
  });
  Subscribe(e.OnAdClickedEvent, [](MAXAdsManager& m, std::string, sdk::AdInfo) {
    m.ReportAdEvent(AdAction::Clicked, AdType::Banner, kBannerPlacement);
  });
  // Each paid impression closes one interval in the debug panel's banner history.
  Subscribe(e.OnAdRevenuePaidEvent, [](MAXAdsManager&, std::string, sdk::AdInfo) {
    if (DebugManager* panel = Panel()) {
      panel->setBannerTime();
    }
  });
  // The banner is created hidden from the player's view and appears only after a later scene load
  // plus bannerDelay.
  sdk_->HideBanner(bannerAppid);
  const engine::Ref<MAXAdsManager> self = this;
  // The manager is tested twice, on the scene load and again after the delay, because it may be
  // destroyed during either wait. The returned id is kept so that OnDestroy can remove the
  // listener.
  sceneListener_ = engine::Scenes(engine()).AddSceneLoaded([self](const engine::SceneInfo&) {
    MAXAdsManager* m = self.Get();
    if (m == nullptr) {
      return;
    }
    DelayProcessor::DelayProcess(m->bannerDelay, [self] {
      MAXAdsManager* manager = self.Get();
      if (manager == nullptr || !manager->sdk_) {
        return;
      }
      manager->sdk_->ShowBanner(manager->bannerAppid);
      if (DebugManager* panel = Panel()) {
        panel->setBannerTime();
      }
      engine::Log("Show Banner Success!");
    });
  });
  engine::Log("InitializeBannerAds Success!");
}

// ---- connectivity ----

engine::Routine MAXAdsManager::CheckInternetConnection(std::function<void(bool)> result) {
  const std::string address = Setting("net.internetCheckUrl");
  constexpr float kTimeoutSeconds = 5.0f;
  auto probe = engine::HttpProbe::Head(address, kTimeoutSeconds);
  while (!probe->done()) {
    co_await engine::NextFrame{};
  }
  const engine::HttpProbe::Result answer = probe->result();
  if (result) {
    // Only a plain 200 counts as online; an answer such as 204 reports false, just as a network
    // error does.
    result(!answer.networkError && !answer.protocolError && answer.responseCode == 200);
  }
}
