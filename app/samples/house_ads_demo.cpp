/*
 * Walks the house ads through one complete showing as a single coroutine: configuration, banner,
 * interstitial, end panel, cache. Start has to call Init first, since Run begins by waiting for
 * the configuration to finish. The ad callbacks only set failed_ and ended_, which the coroutine
 * polls in its waits, and each way out of Run goes through Finish.
 */
#include "app/samples/house_ads_demo.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/scene/type_registry.h"
#include "internal_sdk/ad_manager.h"

namespace samples {

DG_REGISTER_COMPONENT(HouseAdsDemo, "HouseAdsDemo") {
  type.Field("playDelay", &HouseAdsDemo::playDelay);
}

void HouseAdsDemo::Start() {
  RirozoveSDK::AdManager::Instance().Init();
  StartCoroutine(Run());
}

engine::Routine HouseAdsDemo::Run() {
  RirozoveSDK::AdManager& ads = RirozoveSDK::AdManager::Instance();
  engine::Log("house ads: fetching the configuration");
  co_await engine::WaitUntil{[&ads] { return !ads.Configuring(); }};
  if (!ads.interAD || !ads.bannerAdManger) {
    // A failed fetch makes no views; the log says why and the scene stays empty.
    Finish();
    co_return;
  }
  engine::Log("house ads: showing the banner");
  ads.ShowBanner();
  co_await engine::WaitForSeconds{playDelay};
  engine::Log("house ads: loading the interstitial");
  ads.LoadInterstitialAd();
  // The callbacks are stored with the ad and may fire after this component is gone, so they hold a
  // Ref and test it before setting a flag.
  const engine::Ref<HouseAdsDemo> self(this);
  ads.interAD->InterstitialQuit = [] { engine::Log("house ads: interstitial closed"); };
  ads.interAD->Interstitialfailure = [self](const std::string& message) {
    engine::LogWarning("house ads: interstitial video failed: {}", message);
    if (self) {
      self->failed_ = true;
    }
  };
  // A failure or a vanished ad view also ends the wait; otherwise the scene would hang on a video
  // that never becomes ready. The view is tested before it is asked whether it is ready.
  co_await engine::WaitUntil{
      [&] { return failed_ || !ads.interAD || ads.interAD->InterstitialReady(); }};
  if (failed_ || !ads.interAD) {
    Finish();
    co_return;
  }
  engine::Log("house ads: playing the interstitial");
  ads.PlayInterstitialAd();
  ads.interAD->countDown->endCallBack.Add([self] {
    engine::Log("house ads: end panel shown");
    if (self) {
      self->ended_ = true;
    }
  });
  co_await engine::WaitUntil{[&] { return ended_ || failed_ || !ads.interAD; }};
  // Holds Finish back until caching stops, as Finish may quit the engine and cut the download
  // short.
  co_await engine::WaitUntil{[&ads] { return !ads.Caching(); }};
  Finish();
}

void HouseAdsDemo::Finish() {
  engine::Log("house ads: done");
  // With nobody watching (a simulated clock: a headless run), the run ends here, however
  // long the downloads took in real time.
  if (engine().clock().simulated()) {
    engine().Quit();
  }
}

}  // namespace samples
