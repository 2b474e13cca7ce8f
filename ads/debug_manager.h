#pragma once

#include <array>
#include <deque>

#include "ads/base_ads_manager.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

/// The on-screen panel for checking ad pacing: where each ad timing value came from, live
/// counters of the ad timers, the last banner intervals and the ad manager present. Its
/// open button shows only in development builds.
class DebugManager final : public AdsDebugPanel {
 public:
  /// The live panel; later copies destroy themselves.
  static inline engine::Ref<DebugManager> instance;
  /// Banner intervals kept in the history.
  static constexpr std::size_t kBannerHistory = 3;

  engine::Ref<engine::GameObject> debugPanel;
  engine::Ref<engine::GameObject> fps;
  /// The open button; hidden unless this is a development build.
  engine::Ref<engine::GameObject> button;
  engine::Ref<engine::Text> Afk_time, F_time, Inter_time, Banner_time, Banner_hist;
  engine::Ref<engine::Text> afkab, fab, interab, afkremote, fremote, interremote;
  engine::Ref<engine::Text> afkdefault, fdefault, interdefault, AdsProvider, reward;

  float AfkDefault = 0, FDefault = 0, InterDefault = 0;
  float AfkRemote = 0, FRemote = 0, InterRemote = 0;
  float AfkAB = 0, FAB = 0, InterAB = 0;
  /// Seconds since the last break interstitial.
  float interTime = 0;
  float afkTime = 0;
  /// Seconds since the banner was last shown or paid.
  float bannertime = 0;
  float forceTime = 0;
  /// The last banner intervals, oldest first.
  std::deque<float> timeQueue;
  /// The banner history label must be rebuilt.
  bool trigger = false;

  /// Reference values: order afk, force, inter.
  void initData(const std::array<float, 3>& num) override;
  void initRemoteData(const std::array<float, 3>& num) override;
  void updateForceTimeInterval(float time) override;
  void resetForceTime() override;
  void updateAFKTimeInterval(float timeafk);
  /// A break interstitial was shown.
  void setInterTime();
  /// The banner was shown or paid: its interval goes into the history.
  void setBannerTime();

  /// Opens the panel (refreshing its tables) or closes it.
  void onClickDebugPanel();
  void onClickFps();
  /// Asks for a test rewarded video; the reward label flashes yellow when it pays.
  void showReward();
  /// Starts the forced-interstitial timer.
  void test();
  void addGold() {}
  void skipLevel() {}
  /// Fills the source table from the values in force.
  void updateTimeInfo();
  /// Names the ad manager present.
  void adProvider();

  void Awake() override;
  void Start() override;
  void Update() override;
};
