/*
 * Feeds the on-screen ad panel. The ad managers push events and timer values in, Update advances
 * the interstitial and banner counters, and the labels are written through Show, which tolerates
 * unassigned ones. The table of timing sources is different: it is filled when the panel is
 * opened, by comparing the values in force with the reference values handed over through initData
 * and initRemoteData. Buttons can also ask BaseAdsManager for a test video or start its forced
 * timer.
 */
#include "ads/debug_manager.h"

#include <fmt/format.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"

namespace {

constexpr engine::Color kRewardFlash{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
constexpr float kRewardFlashSeconds = 2.0f;
constexpr const char* kNone = "-";

void Show(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (label) {
    label->text = text;
  }
}

std::string OneDecimal(float value) {
  return fmt::format("{:.1f}", value);
}

// The shortest plain form: 40 shows as 40, 12.5 as 12.5.
std::string Plain(float value) {
  return fmt::format("{}", value);
}

// One line of the source table. The pointers lead to the caller's own fields and labels, so a row
// is meant to live only for the FillRow call.
struct Row {
  float inForce;
  float defaultValue;
  float remoteValue;
  float* ab;
  const engine::Ref<engine::Text>* abLabel;
  const engine::Ref<engine::Text>* remoteLabel;
  const engine::Ref<engine::Text>* defaultLabel;
};

// Puts the value in force into exactly one of three columns and a dash into the others. The remote
// value is tested first, so a value equal to both references shows as remote. A value equal to
// neither goes to the ab column and is stored there: 20 in force against 30 and 30 lands in ab.
// The comparison is exact.
void FillRow(const Row& row) {
  const float v = row.inForce;
  if (v == row.remoteValue) {
    Show(*row.remoteLabel, Plain(v));
    Show(*row.abLabel, kNone);
    Show(*row.defaultLabel, kNone);
    return;
  }
  if (v == row.defaultValue) {
    Show(*row.defaultLabel, Plain(v));
    Show(*row.abLabel, kNone);
    Show(*row.remoteLabel, kNone);
    return;
  }
  *row.ab = v;
  Show(*row.abLabel, Plain(v));
  Show(*row.remoteLabel, kNone);
  Show(*row.defaultLabel, kNone);
}

}  // namespace

DG_REGISTER_COMPONENT(DebugManager, "DebugManager") {
  type.Field("debugPanel", &DebugManager::debugPanel);
  type.Field("fps", &DebugManager::fps);
  type.Field("button", &DebugManager::button);
  type.Field("Afk_time", &DebugManager::Afk_time);
  type.Field("F_time", &DebugManager::F_time);
  type.Field("Inter_time", &DebugManager::Inter_time);
  type.Field("Banner_time", &DebugManager::Banner_time);
  type.Field("Banner_hist", &DebugManager::Banner_hist);
  type.Field("afkab", &DebugManager::afkab);
  type.Field("fab", &DebugManager::fab);
  type.Field("interab", &DebugManager::interab);
  type.Field("afkremote", &DebugManager::afkremote);
  type.Field("fremote", &DebugManager::fremote);
  type.Field("interremote", &DebugManager::interremote);
  type.Field("afkdefault", &DebugManager::afkdefault);
  type.Field("fdefault", &DebugManager::fdefault);
  type.Field("interdefault", &DebugManager::interdefault);
  type.Field("AdsProvider", &DebugManager::AdsProvider);
  type.Field("reward", &DebugManager::reward);
}
DG_REGISTER_UI_METHOD(DebugManager, onClickDebugPanel);
DG_REGISTER_UI_METHOD(DebugManager, onClickFps);
DG_REGISTER_UI_METHOD(DebugManager, showReward);
DG_REGISTER_UI_METHOD(DebugManager, test);
DG_REGISTER_UI_METHOD(DebugManager, addGold);
DG_REGISTER_UI_METHOD(DebugManager, skipLevel);

void DebugManager::Awake() {
  // A later copy leaves before it touches either static reference, so the first panel keeps its
  // counters and history.
  if (instance && instance.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  // Two references lead to this panel: BaseAdsManager reports through AdsDebugPanel::instance,
  // while callers that need the interstitial, idle and banner counters use DebugManager::instance.
  AdsDebugPanel::instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

void DebugManager::Start() {
  if (engine().developmentBuild() && button) {
    button->SetActive(true);
  }
  timeQueue.clear();
}

void DebugManager::Update() {
  const float step = engine::Time::deltaTime();
  interTime += step;
  Show(Inter_time, OneDecimal(interTime));
  // The history text changes only when an interval is added, so it is rebuilt on request and not
  // every frame. Intervals 6, 7 and 8 read "6.0__7.0__8.0__".
  if (trigger) {
    trigger = false;
    std::string history;
    for (const float interval : timeQueue) {
      history += OneDecimal(interval) + "__";
    }
    Show(Banner_hist, history);
  }
  bannertime += step;
  Show(Banner_time, OneDecimal(bannertime));
}

void DebugManager::initData(const std::array<float, 3>& num) {
  AfkDefault = num[0];
  FDefault = num[1];
  InterDefault = num[2];
}

void DebugManager::initRemoteData(const std::array<float, 3>& num) {
  AfkRemote = num[0];
  FRemote = num[1];
  InterRemote = num[2];
}

void DebugManager::updateForceTimeInterval(float time) {
  forceTime = time;
  Show(F_time, OneDecimal(forceTime));
}

void DebugManager::resetForceTime() {
  forceTime = 0.0f;
  Show(F_time, "0.0");
}

void DebugManager::updateAFKTimeInterval(float timeafk) {
  afkTime = timeafk;
  Show(Afk_time, OneDecimal(afkTime));
}

// Only zeroes the counter; Update keeps it running and writes the label.
void DebugManager::setInterTime() {
  interTime = 0.0f;
  engine::Log("InterTime");
}

void DebugManager::setBannerTime() {
  timeQueue.push_back(bannertime);
  bannertime = 0.0f;
  trigger = true;
  // The new interval is already in, so a fourth one pushes out the oldest: 5, 6, 7 and then 8
  // leaves 6, 7, 8.
  if (timeQueue.size() > kBannerHistory) {
    timeQueue.pop_front();
  }
}

void DebugManager::onClickDebugPanel() {
  if (!debugPanel) {
    return;
  }
  if (!debugPanel->activeSelf()) {
    // Refreshed before the panel becomes visible; while it stays open the table is not recomputed.
    updateTimeInfo();
    adProvider();
    debugPanel->SetActive(true);
    return;
  }
  debugPanel->SetActive(false);
}

void DebugManager::onClickFps() {
  if (fps) {
    fps->SetActive(!fps->activeSelf());
  }
}

void DebugManager::showReward() {
  BaseAdsManager* ads = BaseAdsManager::INSTANCE.Get();
  if (ads == nullptr) {
    return;
  }
  // The reward may arrive long after the click, and the flash ends later still. Both callbacks
  // therefore hold a reference and test it, instead of relying on this object being alive.
  const engine::Ref<DebugManager> self = this;
  ads->ShowRewardAds(BaseAdsManager::RewardType::Test, [self] {
    DebugManager* panel = self.Get();
    if (panel == nullptr || !panel->reward) {
      return;
    }
    panel->reward->color = kRewardFlash;
    panel->Invoke(
        [self] {
          if (self && self->reward) {
            self->reward->color = engine::Color::White();
          }
        },
        kRewardFlashSeconds);
  });
}

void DebugManager::test() {
  if (BaseAdsManager* ads = BaseAdsManager::INSTANCE.Get()) {
    // Pressing again while the timer runs changes nothing, because showForceInterstitial checks
    // crunning.
    ads->showForceInterstitial();
  }
}

void DebugManager::updateTimeInfo() {
  FillRow(
      {BaseAdsManager::AFK_ADS, AfkDefault, AfkRemote, &AfkAB, &afkab, &afkremote, &afkdefault});
  FillRow({BaseAdsManager::FORCE_ADS, FDefault, FRemote, &FAB, &fab, &fremote, &fdefault});
  FillRow({BaseAdsManager::INTER_ADS, InterDefault, InterRemote, &InterAB, &interab, &interremote,
           &interdefault});
}

void DebugManager::adProvider() {
  const engine::Engine& e = engine();
  if (e.Find("ToponAdsManager") != nullptr) {
    Show(AdsProvider, "Topon");
  }
  // Cutting the 10 letters of the ending from the 13 of the name leaves "MAX". This check comes
  // second, so it wins if both managers are present; if neither is, the label keeps its text.
  constexpr std::string_view kMaxName = "MAXAdsManager";
  constexpr std::string_view kEnding = "AdsManager";
  if (e.Find(kMaxName) != nullptr) {
    Show(AdsProvider, std::string(kMaxName.substr(0, kMaxName.size() - kEnding.size())));
  }
}
