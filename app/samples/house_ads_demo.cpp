#include "app/samples/house_ads_demo.h"

#include <string>

#include "engine/core/log.h"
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
  // A failed fetch makes no views; the log says why and the scene stays empty.
  co_await engine::WaitUntil{[&ads] { return ads.interAD && ads.bannerAdManger; }};
  engine::Log("house ads: showing the banner");
  ads.ShowBanner();
  co_await engine::WaitForSeconds{playDelay};
  engine::Log("house ads: loading the interstitial");
  ads.LoadInterstitialAd();
  ads.interAD->InterstitialQuit = [] { engine::Log("house ads: interstitial closed"); };
  ads.interAD->Interstitialfailure = [](const std::string& message) {
    engine::LogWarning("house ads: interstitial video failed: {}", message);
  };
  co_await engine::WaitUntil{[&ads] { return !ads.interAD || ads.interAD->InterstitialReady(); }};
  if (!ads.interAD) {
    co_return;
  }
  engine::Log("house ads: playing the interstitial");
  ads.PlayInterstitialAd();
  ads.interAD->countDown->endCallBack.Add([] { engine::Log("house ads: end panel shown"); });
}

}  // namespace samples
