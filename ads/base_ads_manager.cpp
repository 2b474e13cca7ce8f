/*
 * Sets up the single ads manager and runs what does not depend on an ad network: remote timing
 * values, the pause around full-screen ads, the pending reward and the forced-interstitial
 * countdown. Awake makes the first instance the live one, starts analytics, reads the timings and
 * only then calls the virtual InitSDK, so a derived adapter starts with the final values. The
 * timer routine reads FORCE_ADS on each pass, reports to the debug panel if there is one, and
 * starts its own successor when it asks for the ad.
 */
#include "ads/base_ads_manager.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/audio/audio_listener.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "sdk/analytics/game_analytics.h"

namespace {

constexpr int kTargetFrameRate = 60;
// The countdown shows for the last seconds before a forced interstitial, which is asked
// for just before the period ends.
constexpr float kCountdownSeconds = 5.0f;
constexpr float kForceShowLead = 0.1f;
constexpr const char* kCountdownName = "CountDown";

// The whole text must be a number: "12.5" stops at the point and fails. On failure out is left
// untouched, which ReadRemote relies on.
bool ParseWhole(std::string_view text, float& out) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    return false;
  }
  out = static_cast<float>(value);
  return true;
}

bool ParseDecimal(std::string_view text, float& out) {
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also accepts "inf" and "nan"; neither can serve as a period, so they are refused
  // like any other bad text.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return false;
  }
  out = value;
  return true;
}

// An unparsable remote value keeps the value in force: start-up must finish regardless.
void ReadRemote(const char* key, const char* fallback, bool whole, float& target) {
  const std::string text = sdk::GameAnalytics::GetRemoteConfigsValueAsString(key, fallback);
  const bool ok = whole ? ParseWhole(text, target) : ParseDecimal(text, target);
  if (!ok) {
    engine::LogError("remote config {}: '{}' is not a {} number; keeping {}", key, text,
                     whole ? "whole" : "decimal", target);
  }
}

// The overlay is the child "CountDown" of the scene object "CountDown".
engine::GameObject* FindCountdownOverlay() {
  engine::GameObject* holder = engine::Engine::Current().Find(kCountdownName);
  engine::Transform* child = holder ? holder->transform().Find(kCountdownName) : nullptr;
  return child ? &child->gameObject() : nullptr;
}

// Read every frame of the forced timer: a static instance, not a scene search.
AdsDebugPanel* DebugPanel() {
  return AdsDebugPanel::instance.Get();
}

}  // namespace

DG_REGISTER_COMPONENT(BaseAdsManager, "BaseAdsManager") {}

void BaseAdsManager::Awake() {
  // A second manager retires here, before it can touch the frame rate, analytics or the SDK.
  if (INSTANCE && INSTANCE.Get() != this) {
    gameObject().SetActive(false);
    engine::Destroy(gameObject());
    return;
  }
  if (INSTANCE) {
    return;
  }
  INSTANCE = this;
  engine::Time::SetTargetFrameRate(kTargetFrameRate);
  // Analytics must be running before the next call asks it for remote values.
  sdk::GameAnalytics::Initialize(engine::DataFolder::Path());
  MyOnRemoteConfigsUpdateFunction();
  InitSDK();
  engine::DontDestroyOnLoad(gameObject());
  engine::Log("Base Ads Manager Init Success!");
}

void BaseAdsManager::Start() {
  if (AdsDebugPanel* panel = DebugPanel()) {
    panel->initData(defaultData);
    panel->initRemoteData(remoteData);
  }
  originTimeScale = engine::Time::timeScale();
}

void BaseAdsManager::MyOnRemoteConfigsUpdateFunction() {
  // INTER_ADS may be fractional, such as "12.5"; the other two are accepted only as whole numbers.
  ReadRemote("INTER_ADS", "30", /*whole=*/false, INTER_ADS);
  ReadRemote("AFK_ADS", "20", /*whole=*/true, AFK_ADS);
  ReadRemote("FORCE_ADS", "15", /*whole=*/true, FORCE_ADS);
  engine::Log("{}_{}", AFK_ADS, FORCE_ADS);
}

void BaseAdsManager::ShowRewardAds(RewardType rType, std::function<void()> callback) {
  // Kind and callback are stored before the video is asked for, because the ad's later events read
  // them. A new request replaces the one before it.
  rewardType = rType;
  rewardCallback = std::move(callback);
  PlayerRewardAds();
}

std::string BaseAdsManager::GetGAPlacementByRewardType() const {
  switch (rewardType) {
    case RewardType::Get_Ink:
      return "Get_Ink";
    case RewardType::Skip_Level:
      return "Skip_Level";
    case RewardType::Get_Money:
      return "Get_Money";
    case RewardType::Double_Money:
      return "Double_Money";
    case RewardType::Test:
      return "Test";
    default:
      return "";
  }
}

void BaseAdsManager::StopTime() {
  OnApplicationPauseOnAds(true);
}
void BaseAdsManager::ResetTime() {
  OnApplicationPauseOnAds(false);
}

void BaseAdsManager::OnApplicationPauseOnAds(bool isPaused) {
  // Pausing saves nothing: resuming sets the scale captured in Start, so repeated calls do not
  // stack.
  engine::Time::SetTimeScale(isPaused ? 0.0f : originTimeScale);
  engine::AudioListener::SetPause(isPaused);
}

void BaseAdsManager::showForceInterstitial() {
  if (crunning) {
    return;
  }
  crunning = true;  // set before the routine's first step so a second call sees it
  ForceInter = StartCoroutine(ForceInterTimer());
}

void BaseAdsManager::stopForceInterstitial() {
  crunning = false;
  StopCoroutine(ForceInter);
}

engine::Routine BaseAdsManager::ForceInterTimer() {
  crunning = true;
  float t = 0.0f;
  bool countdownShown = false;
  bool adShown = false;
  // Looked up once per period and tested before each use, since the routine spans many frames and
  // the overlay may be absent.
  const engine::Ref<engine::GameObject> overlay = FindCountdownOverlay();
  while (t < FORCE_ADS) {
    t += engine::Time::deltaTime();
    AdsDebugPanel* panel = DebugPanel();
    if (!adShown && panel != nullptr) {
      panel->updateForceTimeInterval(t);
    }
    if (!countdownShown && t > FORCE_ADS - kCountdownSeconds) {
      countdownShown = true;
      if (overlay) {
        overlay->SetActive(true);
      }
    }
    if (t > FORCE_ADS - kCountdownSeconds) {
      // Once the ad has been asked for, the rest of the period only runs out; the countdown is no
      // longer drawn.
      if (adShown) {
        co_await engine::NextFrame{};
        continue;
      }
      UpdateCountdown(overlay.Get(), t);
    }
    // With a period of 15 this fires once t passes 14.9. The test follows the increment, so a long
    // frame that jumps from 14 to 16 still asks for the ad before the loop ends.
    if (!adShown && t > FORCE_ADS - kForceShowLead) {
      adShown = true;
      if (panel != nullptr) {
        panel->resetForceTime();
      }
      if (overlay) {
        overlay->SetActive(false);
      }
      // Must be cleared first, or showForceInterstitial would return at once and no new period
      // would begin. From then on ForceInter refers to the new routine, while this one finishes
      // its last moments beside it.
      crunning = false;
      ShowInterstitial();
      showForceInterstitial();
    }
    co_await engine::NextFrame{};
  }
  co_await engine::NextFrame{};
}

void BaseAdsManager::UpdateCountdown(engine::GameObject* overlay, float t) {
  if (overlay == nullptr) {
    return;
  }
  // Layout of the overlay: child 0 carries the fill, child 1's child 1 the number.
  engine::Transform& root = overlay->transform();
  if (engine::Transform* fill = root.GetChild(0)) {
    if (auto* image = fill->gameObject().GetComponent<engine::Image>()) {
      // With a period of 15 and t at 12.5, 2.5 s remain: the fill is 1 - 2.5 / 5 = 0.5 and the
      // label, rounded up, reads 3.
      image->fillAmount = 1.0f - (FORCE_ADS - t) / kCountdownSeconds;
    }
  }
  engine::Transform* holder = root.GetChild(1);
  engine::Transform* label = holder ? holder->GetChild(1) : nullptr;
  if (label != nullptr) {
    if (auto* text = label->gameObject().GetComponent<engine::Text>()) {
      text->text = std::to_string(static_cast<int>(std::ceil(FORCE_ADS - t)));
    }
  }
}
