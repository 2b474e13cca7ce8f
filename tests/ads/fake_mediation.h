#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "sdk/ads/mediation_sdk.h"

namespace testing_ads {

/// A mediation SDK the test drives: it records every call with the game time it came at,
/// answers readiness as the test sets it, and raises only the events the test raises.
class FakeMediation final : public sdk::MediationSdk {
 public:
  struct Call {
    std::string what;  // "load interstitial", "show rewarded", "show banner", ...
    std::string unit;
    double at = 0.0;
  };

  bool initialized = false;
  std::string key;
  std::set<std::string> ready;  // "interstitial", "rewarded", "appopen"
  std::vector<Call> calls;

  bool IsInitialized() const override { return initialized; }
  void SetSdkKey(const std::string& k) override { key = k; }
  void InitializeSdk() override { Record("initialize", ""); }
  void LoadInterstitial(const std::string& u) override { Record("load interstitial", u); }
  bool IsInterstitialReady(const std::string&) const override {
    return ready.count("interstitial");
  }
  void ShowInterstitial(const std::string& u) override { Record("show interstitial", u); }
  void LoadRewardedAd(const std::string& u) override { Record("load rewarded", u); }
  bool IsRewardedAdReady(const std::string&) const override { return ready.count("rewarded"); }
  void ShowRewardedAd(const std::string& u) override { Record("show rewarded", u); }
  void LoadAppOpenAd(const std::string& u) override { Record("load appopen", u); }
  bool IsAppOpenAdReady(const std::string&) const override { return ready.count("appopen"); }
  void ShowAppOpenAd(const std::string& u) override { Record("show appopen", u); }
  void CreateBanner(const std::string& u, sdk::BannerPosition) override {
    Record("create banner", u);
  }
  void SetBannerBackgroundColor(const std::string& u, float, float, float, float) override {
    Record("banner colour", u);
  }
  void ShowBanner(const std::string& u) override { Record("show banner", u); }
  void HideBanner(const std::string& u) override { Record("hide banner", u); }

  /// The game times of every call named what.
  std::vector<double> Times(const std::string& what) const {
    std::vector<double> out;
    for (const Call& c : calls) {
      if (c.what == what) {
        out.push_back(c.at);
      }
    }
    return out;
  }
  int Count(const std::string& what) const { return static_cast<int>(Times(what).size()); }

 private:
  void Record(const char* what, const std::string& unit) {
    calls.push_back({what, unit, engine::Time::time()});
  }
};

}  // namespace testing_ads
