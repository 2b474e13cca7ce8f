/*
 * Simulates an ad network with a clock, a list of timed actions and a worker thread. Public calls
 * change the ad state and use At to schedule answers; Tick advances the clock, runs the actions
 * that fell due, and these Post event closures to the outbox. Deliver passes the outbox to the
 * worker and blocks until its closures have run, so listeners run on another thread while the
 * calling thread stands still. workerMutex_ guards the inbox, the two counters and the stop flag;
 * the ad state relies on calls coming from the main thread.
 */
#include "sdk/ads/simulated_ad_network.h"

#include <algorithm>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "sdk/ads/ad_screen.h"

namespace sdk {
namespace {

// Ticks the network with each frame's real time step; lives across scene loads.
class AdNetworkDriver final : public engine::Component {
 public:
  // Weak, so the driver object does not keep a replaced network alive; Update then finds nothing
  // to tick.
  std::weak_ptr<SimulatedAdNetwork> network;

  void Update() override {
    if (auto n = network.lock()) {
      n->Tick(engine::Time::unscaledDeltaTime());
    }
  }
};

}  // namespace

// settings_ is declared before random_, so the seed is read from settings already moved in. The
// worker starts in the body, when the mutex, conditions and queue it uses exist.
SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkSettings settings)
    : settings_(std::move(settings)), random_(settings_.seed) {
  worker_ = std::thread([this] { WorkerLoop(); });
}

// Events already handed over are still raised, as the worker empties its inbox before it stops.
// The join must come before the members are destroyed, because the closures use this network
// through captured pointers and references.
SimulatedAdNetwork::~SimulatedAdNetwork() {
  {
    std::lock_guard lock(workerMutex_);
    // Set under the lock: otherwise the worker could test the flag, miss the notify and then sleep
    // for good, and the join would hang.
    stopping_ = true;
  }
  workerWake_.notify_all();
  worker_.join();
  if (host_) {
    engine::Destroy(*host_);
  }
}

void SimulatedAdNetwork::WorkerLoop() {
  std::unique_lock lock(workerMutex_);
  for (;;) {
    workerWake_.wait(lock, [this] { return stopping_ || !inbox_.empty(); });
    if (inbox_.empty()) {
      return;  // stopping, and nothing left to raise
    }
    std::function<void()> raise = std::move(inbox_.front());
    inbox_.pop_front();
    // Unlocked during the call so that listeners do not run under workerMutex_. raised_ goes up
    // only after the closure returns, which is what lets Deliver treat the count as finished work.
    lock.unlock();
    raise();
    lock.lock();
    ++raised_;
    workerDone_.notify_all();
  }
}

void SimulatedAdNetwork::Post(std::function<void()> raise) {
  outbox_.push_back(std::move(raise));
}

// Must not run on the worker thread: it would wait for a closure that only the worker itself can
// finish.
void SimulatedAdNetwork::Deliver() {
  if (outbox_.empty()) {
    return;
  }
  std::unique_lock lock(workerMutex_);
  for (auto& raise : outbox_) {
    inbox_.push_back(std::move(raise));
    ++handed_;
  }
  outbox_.clear();
  workerWake_.notify_all();
  // Both counters are running totals that are not reset. With 5 events handed over and raised
  // before, two new ones make the target 7, and the wait ends when raised_ reaches 7.
  const long long target = handed_;
  workerDone_.wait(lock, [&] { return raised_ >= target; });
}

// A negative delay counts as 0. Even a delay of 0 runs nothing here: the action is due at the
// current time and waits for a Tick to pick it up.
void SimulatedAdNetwork::At(double delay, std::function<void()> action) {
  scheduled_.push_back({now_ + std::max(0.0, delay), ++order_, std::move(action)});
}

// Actions see the clock at the end of the step, not at their own due time. One due at 0.3 in a
// tick that ends at 0.5 and asks for a 1 second delay gets 1.5.
void SimulatedAdNetwork::Tick(double seconds) {
  now_ += std::max(0.0, seconds);
  // Actions may schedule more (a refresh, a retry); those wait for a later tick.
  std::vector<Scheduled> due;
  // Keeps the waiting actions in front and moves the due ones out before they run, so an action
  // that calls At can grow scheduled_ without disturbing the loop below.
  auto split = std::stable_partition(scheduled_.begin(), scheduled_.end(),
                                     [this](const Scheduled& s) { return s.due > now_; });
  due.assign(std::make_move_iterator(split), std::make_move_iterator(scheduled_.end()));
  scheduled_.erase(split, scheduled_.end());
  // Runs by due time, then by order of scheduling: due 1.0 as number 4, 1.0 as number 2 and 0.5 as
  // number 9 run as 9, 2, 4.
  std::sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (Scheduled& s : due) {
    s.action();
  }
  // Comes after the actions, so a banner filled in this tick already has its new refresh time.
  // Delivery is last and takes what the whole tick posted.
  RefreshBanners();
  Deliver();
}

// Without a running engine this leaves host_ empty, and callers go on without pages; a later call
// tries again. weak_from_this gives a usable pointer only when a shared_ptr owns the network.
void SimulatedAdNetwork::EnsureHost() {
  if (host_ || !engine::Engine::HasCurrent()) {
    return;
  }
  engine::Engine& engine = engine::Engine::Current();
  engine::GameObject& host = engine.CreateGameObject("AdNetwork");
  host.AddComponent<AdNetworkDriver>().network = weak_from_this();
  engine.DontDestroyOnLoad(host);
  host_ = &host;
}

// Called when a load fills and again by Show. It does nothing while a page of the format is
// waiting, so two loaded units of one format share one hidden page.
void SimulatedAdNetwork::PrepareScreen(Format format) {
  if (format == Format::Banner || readyScreens_[format]) {
    return;
  }
  EnsureHost();
  if (!host_) {
    return;
  }
  const AdScreen::Kind kind = format == Format::Rewarded  ? AdScreen::Kind::Rewarded
                              : format == Format::AppOpen ? AdScreen::Kind::AppOpen
                                                          : AdScreen::Kind::Interstitial;
  readyScreens_[format] = &AdScreen::Create(*host_, kind, weak_from_this());
}

void SimulatedAdNetwork::InitializeSdk() {
  if (initialized_ || initializing_) {
    return;
  }
  EnsureHost();
  if (!keySet_) {
    engine::LogWarning("simulated ad network: initialised without an SDK key");
  }
  // Stays set when the network is configured not to answer, so repeated calls return at the top
  // and do not schedule anything.
  initializing_ = true;
  if (!settings_.initialises) {
    return;  // a network that never answers: the game must not wait for it
  }
  At(settings_.initLatency, [this] {
    // Set before the event is raised, so a listener already finds IsInitialized true.
    initialized_ = true;
    initializing_ = false;
    Post([this] { OnSdkInitializedEvent.Raise(); });
  });
}

// Returns a member of the network, so a posted closure may keep the reference for as long as the
// network lives.
AdFormatEvents& SimulatedAdNetwork::EventsOf(Format format) {
  switch (format) {
    case Format::Interstitial:
      return Interstitial;
    case Format::Rewarded:
      return Rewarded;
    case Format::AppOpen:
      return AppOpen;
    case Format::Banner:
      return Banner;
  }
  return Interstitial;
}

const AdFormatSettings& SimulatedAdNetwork::SettingsOf(Format format) const {
  switch (format) {
    case Format::Interstitial:
      return settings_.interstitial;
    case Format::Rewarded:
      return settings_.rewarded;
    case Format::AppOpen:
      return settings_.appOpen;
    case Format::Banner:
      return settings_.banner;
  }
  return settings_.interstitial;
}

const char* SimulatedAdNetwork::FormatName(Format format) {
  switch (format) {
    case Format::Interstitial:
      return "INTER";
    case Format::Rewarded:
      return "REWARDED";
    case Format::AppOpen:
      return "APPOPEN";
    case Format::Banner:
      return "BANNER";
  }
  return "";
}

// Also runs on the worker, from posted closures. It reads only its arguments and settings_, which
// does not change after construction.
AdInfo SimulatedAdNetwork::InfoFor(const std::string& unit, Format format, bool paid) const {
  AdInfo info;
  info.adUnitIdentifier = unit;
  info.adFormat = FormatName(format);
  info.networkName = kNetworkName;
  info.revenue = paid ? SettingsOf(format).revenue : 0.0;
  return info;
}

// Adds the unit on first use. References into a std::map stay valid when other units are added.
SimulatedAdNetwork::Unit& SimulatedAdNetwork::UnitOf(const std::string& adUnitId, Format format) {
  Unit& unit = units_[{format, adUnitId}];
  unit.format = format;
  return unit;
}

bool SimulatedAdNetwork::Roll(double chance) {
  if (chance <= 0.0) {
    return false;
  }
  if (chance >= 1.0) {
    return true;
  }
  return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < chance;
}

// Looks up with find, so asking about an unknown unit does not create it.
bool SimulatedAdNetwork::IsReady(const std::string& adUnitId, Format format) const {
  const auto it = units_.find({format, adUnitId});
  return it != units_.end() && it->second.loaded;
}

// Before initialisation the failure is raised before the call returns. For an ad already loaded,
// the event is only posted and goes out with the next delivery.
void SimulatedAdNetwork::Load(const std::string& adUnitId, Format format) {
  AdFormatEvents& events = EventsOf(format);
  if (!initialized_) {
    Post([&events, adUnitId] {
      events.OnAdLoadFailedEvent.Raise(adUnitId, {"SDK not initialised", AdErrorCode::Unspecified});
    });
    Deliver();
    return;
  }
  Unit& unit = UnitOf(adUnitId, format);
  if (unit.loading) {
    return;  // one request per ad unit at a time, as real networks allow
  }
  if (unit.loaded) {
    Post([this, &events, adUnitId, format] {
      events.OnAdLoadedEvent.Raise(adUnitId, InfoFor(adUnitId, format, false));
    });
    return;
  }
  unit.loading = true;
  const AdFormatSettings& s = SettingsOf(format);
  // Rolled at the request, not at the answer, so the random sequence follows the order of calls
  // whatever the latencies are.
  const bool fills = Roll(s.fillRate);
  At(s.loadLatency, [this, &events, adUnitId, format, fills] {
    Unit& u = UnitOf(adUnitId, format);
    u.loading = false;
    u.loaded = fills;
    if (fills) {
      PrepareScreen(format);
      Post([this, &events, adUnitId, format] {
        events.OnAdLoadedEvent.Raise(adUnitId, InfoFor(adUnitId, format, false));
      });
    } else {
      Post([&events, adUnitId] {
        events.OnAdLoadFailedEvent.Raise(adUnitId, {"No fill", AdErrorCode::NoFill});
      });
    }
  });
}

// A refusal because another ad is open leaves this unit loaded, so it can be shown later. Failures
// are delivered before the call returns.
void SimulatedAdNetwork::Show(const std::string& adUnitId, Format format) {
  AdFormatEvents& events = EventsOf(format);
  const AdInfo info = InfoFor(adUnitId, format, false);
  auto fail = [&](const char* why) {
    Post([&events, adUnitId, info, why] {
      events.OnAdDisplayFailedEvent.Raise(adUnitId, {why, AdErrorCode::AdDisplayFailed}, info);
    });
    Deliver();
  };
  if (showing_) {
    fail("another ad is on screen");
    return;
  }
  if (!IsReady(adUnitId, format)) {
    fail("ad not ready");
    return;
  }
  // The ad is used up before the display roll, so a failed display also needs a new load.
  UnitOf(adUnitId, format).loaded = false;
  if (Roll(SettingsOf(format).displayFailRate)) {
    fail("the ad could not be displayed");
    return;
  }
  auto showing = std::make_unique<Showing>();
  showing->unit = adUnitId;
  showing->format = format;
  showing->info = InfoFor(adUnitId, format, true);
  showing->length = format == Format::Rewarded  ? settings_.rewardedSeconds
                    : format == Format::AppOpen ? settings_.appOpenSeconds
                                                : settings_.interstitialSeconds;
  // Set before the page opens and the events go out, so listeners find the ad showing.
  showing_ = std::move(showing);
  // Usually the page is ready. It is built here when another unit of the format took it: A and B
  // both load, A shows and ends, then B needs a new one.
  PrepareScreen(format);
  screen_ = readyScreens_[format];
  // The page now belongs to screen_, and EndFullscreen closes it. Dropping the entry lets the next
  // load build a fresh one.
  readyScreens_.erase(format);
  if (screen_) {
    screen_->Open();
  }
  const AdInfo paid = showing_->info;
  // One closure raises both events, so the display is reported before its revenue.
  Post([&events, adUnitId, paid] {
    events.OnAdDisplayedEvent.Raise(adUnitId, paid);
    events.OnAdRevenuePaidEvent.Raise(adUnitId, paid);
  });
  Deliver();
}

void SimulatedAdNetwork::LoadInterstitial(const std::string& adUnitId) {
  Load(adUnitId, Format::Interstitial);
}
bool SimulatedAdNetwork::IsInterstitialReady(const std::string& adUnitId) const {
  return IsReady(adUnitId, Format::Interstitial);
}
void SimulatedAdNetwork::ShowInterstitial(const std::string& adUnitId) {
  Show(adUnitId, Format::Interstitial);
}
void SimulatedAdNetwork::LoadRewardedAd(const std::string& adUnitId) {
  Load(adUnitId, Format::Rewarded);
}
bool SimulatedAdNetwork::IsRewardedAdReady(const std::string& adUnitId) const {
  return IsReady(adUnitId, Format::Rewarded);
}
void SimulatedAdNetwork::ShowRewardedAd(const std::string& adUnitId) {
  Show(adUnitId, Format::Rewarded);
}
void SimulatedAdNetwork::LoadAppOpenAd(const std::string& adUnitId) {
  Load(adUnitId, Format::AppOpen);
}
bool SimulatedAdNetwork::IsAppOpenAdReady(const std::string& adUnitId) const {
  return IsReady(adUnitId, Format::AppOpen);
}
void SimulatedAdNetwork::ShowAppOpenAd(const std::string& adUnitId) {
  Show(adUnitId, Format::AppOpen);
}

bool SimulatedAdNetwork::IsShowingFullscreen() const {
  return showing_ != nullptr;
}

double SimulatedAdNetwork::FullscreenSecondsLeft() const {
  return showing_ ? std::max(0.0, showing_->length - showing_->elapsed) : 0.0;
}

void SimulatedAdNetwork::AdvanceScreen(double seconds) {
  if (!showing_) {
    return;
  }
  showing_->elapsed += std::max(0.0, seconds);
  // The rewarded flag makes the reward a single event, although elapsed stays past the length on
  // later frames. It is delivered before a possible automatic close, so listeners get the reward
  // ahead of the hidden event.
  if (showing_->format == Format::Rewarded && !showing_->rewarded &&
      showing_->elapsed >= showing_->length) {
    showing_->rewarded = true;
    const std::string unit = showing_->unit;
    const AdInfo info = showing_->info;
    Post([this, unit, info] { Rewarded.OnAdReceivedRewardEvent.Raise(unit, info); });
    Deliver();
  }
  if (settings_.autoClose && showing_->elapsed >= showing_->length) {
    EndFullscreen(true);
  }
}

// With a length of 5 and 3 seconds elapsed, an interstitial refuses and stays open, while a
// rewarded video closes with no reward event.
bool SimulatedAdNetwork::CloseFullscreen() {
  if (!showing_) {
    return false;
  }
  const bool over = showing_->elapsed >= showing_->length;
  if (!over && showing_->format != Format::Rewarded) {
    return false;  // the close button is not there yet
  }
  EndFullscreen(over);
  return true;
}

void SimulatedAdNetwork::EndFullscreen(bool /*completed*/) {
  if (!showing_) {
    return;
  }
  // Copied because showing_ is cleared before the event is raised; a listener to the hidden event
  // therefore finds no ad on screen.
  const Showing ended = *showing_;
  showing_.reset();
  if (screen_) {
    screen_->Close();
  }
  screen_ = nullptr;
  AdFormatEvents& events = EventsOf(ended.format);
  Post([&events, ended] { events.OnAdHiddenEvent.Raise(ended.unit, ended.info); });
  Deliver();
}

void SimulatedAdNetwork::ClickFullscreen() {
  if (!showing_) {
    return;
  }
  AdFormatEvents& events = EventsOf(showing_->format);
  const std::string unit = showing_->unit;
  const AdInfo info = showing_->info;
  Post([&events, unit, info] { events.OnAdClickedEvent.Raise(unit, info); });
  Deliver();
}

// A repeated call for the same unit changes nothing. bannerUnit_ names the unit whose state
// decides whether the strip is visible.
void SimulatedAdNetwork::CreateBanner(const std::string& adUnitId, BannerPosition /*position*/) {
  Unit& unit = UnitOf(adUnitId, Format::Banner);
  if (unit.created) {
    return;
  }
  unit.created = true;
  bannerUnit_ = adUnitId;
  EnsureHost();
  if (host_) {
    bannerView_ = &BannerView::Create(*host_, weak_from_this());
  }
  LoadBanner(adUnitId);
}

// Each request ends in a fill, which sets the next refresh time, or in a failure, which schedules
// another request. The loading flag keeps a retry and a refresh from running side by side.
void SimulatedAdNetwork::LoadBanner(const std::string& adUnitId) {
  Unit& unit = UnitOf(adUnitId, Format::Banner);
  if (unit.loading) {
    return;
  }
  unit.loading = true;
  // A request made before initialisation is bound to fail, without a random draw, and the retry
  // asks again later.
  const bool fills = initialized_ && Roll(settings_.banner.fillRate);
  At(settings_.banner.loadLatency, [this, adUnitId, fills] {
    Unit& u = UnitOf(adUnitId, Format::Banner);
    u.loading = false;
    if (fills) {
      u.loaded = true;
      u.nextRefresh = now_ + settings_.bannerRefreshSeconds;
      Post([this, adUnitId] {
        Banner.OnAdLoadedEvent.Raise(adUnitId, InfoFor(adUnitId, Format::Banner, false));
      });
      // A fill on a shown banner counts as a new impression. One that arrives while hidden is paid
      // by ShowBanner instead.
      if (u.shown) {
        const AdInfo paid = InfoFor(adUnitId, Format::Banner, true);
        Post([this, adUnitId, paid] { Banner.OnAdRevenuePaidEvent.Raise(adUnitId, paid); });
      }
    } else {
      // loaded is left as it was, so an earlier creative stays visible after a failed refresh.
      Post([this, adUnitId] {
        Banner.OnAdLoadFailedEvent.Raise(adUnitId, {"No fill", AdErrorCode::NoFill});
      });
      At(settings_.bannerRetrySeconds, [this, adUnitId] { LoadBanner(adUnitId); });
    }
    UpdateBannerView();
  });
}

// Hidden banners are not refreshed. A fill at 10 with a refresh of 30 seconds is renewed on the
// first tick at or after 40. LoadBanner finds the unit already in the map, so nothing is inserted
// during this loop.
void SimulatedAdNetwork::RefreshBanners() {
  for (auto& [key, unit] : units_) {
    const std::string& id = key.second;
    if (unit.format != Format::Banner || !unit.loaded || !unit.shown || unit.loading ||
        now_ < unit.nextRefresh) {
      continue;
    }
    LoadBanner(id);  // the current creative stays up until the next one answers
  }
}

void SimulatedAdNetwork::SetBannerBackgroundColor(const std::string& adUnitId, float r, float g,
                                                  float b, float a) {
  Unit& unit = UnitOf(adUnitId, Format::Banner);
  unit.background[0] = r;
  unit.background[1] = g;
  unit.background[2] = b;
  unit.background[3] = a;
  if (bannerView_) {
    bannerView_->SetBackground(r, g, b, a);
  }
}

void SimulatedAdNetwork::ShowBanner(const std::string& adUnitId) {
  Unit& unit = UnitOf(adUnitId, Format::Banner);
  if (!unit.created) {
    return;
  }
  // Pays when a loaded banner goes from hidden to shown; a call on a banner already shown pays
  // nothing.
  const bool firstImpression = !unit.shown && unit.loaded;
  unit.shown = true;
  if (firstImpression) {
    const AdInfo paid = InfoFor(adUnitId, Format::Banner, true);
    Post([this, adUnitId, paid] { Banner.OnAdRevenuePaidEvent.Raise(adUnitId, paid); });
  }
  UpdateBannerView();
  Deliver();
}

// Keeps the loaded creative, so a later ShowBanner can display it at once. No event is raised.
void SimulatedAdNetwork::HideBanner(const std::string& adUnitId) {
  UnitOf(adUnitId, Format::Banner).shown = false;
  UpdateBannerView();
}

void SimulatedAdNetwork::UpdateBannerView() {
  if (bannerView_) {
    bannerView_->SetVisible(IsBannerVisible());
  }
}

// Checks created as well, since setting a colour or hiding can add a unit that has no banner yet.
bool SimulatedAdNetwork::IsBannerVisible() const {
  const auto it = units_.find({Format::Banner, bannerUnit_});
  return it != units_.end() && it->second.created && it->second.loaded && it->second.shown;
}

void SimulatedAdNetwork::ClickBanner() {
  if (!IsBannerVisible()) {
    return;
  }
  // A banner click reports revenue 0, unlike ClickFullscreen, which passes on the paid info of the
  // open ad.
  const AdInfo info = InfoFor(bannerUnit_, Format::Banner, false);
  const std::string unit = bannerUnit_;
  Post([this, unit, info] { Banner.OnAdClickedEvent.Raise(unit, info); });
  Deliver();
}

}  // namespace sdk
