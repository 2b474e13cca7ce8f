#include "ui/ui_manager.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "ads/base_ads_manager.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_system.h"
#include "game/audio_manager.h"
#include "game/drawing_manager.h"
#include "game/event_handle.h"
#include "game/game_controller.h"
#include "game/game_data_manager.h"
#include "save/save_manager.h"
#include "sdk/analytics/game_analytics.h"
#include "ui/coin_move.h"
#include "ui/total_star.h"

namespace {

constexpr float kResultPageDelay = 1.0f;
// Counted from the opening of the win page, so with the banner's second before it the wait ends
// about 3 s after the win.
constexpr float kCollectDelay = 2.0f;
constexpr int kFullStars = 3;
constexpr const char* kLevelScene = "Level";
constexpr const char* kHomeScene = "Home";
constexpr const char* kLevelPrefix = "LEVEL ";
constexpr const char* kProgressionName = "Level_{}";

// Scene references may be unset; an absent object is skipped so that one missing panel does not
// stop the rest of a result sequence.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (object) {
    object->SetActive(shown);
  }
}

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (label) {
    label->text = text;
  }
}

// Takes a pointer to member so that callers can name a sound without first checking that an
// AudioManager exists; the manager is looked up at the moment of playing.
void PlaySound(engine::Ref<engine::AudioSource> AudioManager::*source) {
  AudioManager* audio = AudioManager::instance.Get();
  if (audio != nullptr && (audio->*source)) {
    ((audio->*source))->Play();
  }
}

void ShowInterstitial() {
  if (BaseAdsManager* ads = BaseAdsManager::INSTANCE.Get()) {
    ads->ShowNormalInterstitial();
  }
}

// Level indices are zero-based here, so index 4 is reported as Level_5.
void SendProgression(sdk::ProgressionStatus status, int levelIndex) {
  sdk::GameAnalytics::NewProgressionEvent(status, fmt::format(kProgressionName, levelIndex + 1));
}

void LoadScene(const char* name) {
  engine::Scenes(engine::Engine::Current()).LoadScene(name);
}

// While the level plays (physics, bees, the clock) the UI draws nothing ahead; it goes on
// once the result is decided, in the quiet second before the result page.
void HoldUiPreparation(engine::Engine& engine, bool held) {
  if (auto* ui = engine.GetSystem<engine::UiSystem>()) {
    ui->HoldPreparation(held);
  }
}

// On the skip path no win sequence has run, so the furthest level unlocks here.
void UnlockIfFurthest(int levelIndex) {
  SaveManager* save = SaveManager::instance.Get();
  // Only the furthest level moves the save: with Level() at 7, finishing index 7 stores 8, while
  // replaying index 3 changes nothing. Once the save holds 8, index 7 no longer matches, which is
  // why WinSequence and NextLevel can both call this for the same win.
  if (save != nullptr && levelIndex == save->Level()) {
    save->SetLevel(save->Level() + 1);
  }
}

}  // namespace

DG_REGISTER_COMPONENT(UIManager, "UIManager") {
  type.Field("inkAmont", &UIManager::inkAmont)
      .Field("clock", &UIManager::clock)
      .Field("clockText", &UIManager::clockText)
      .Field("timerMax", &UIManager::timerMax)
      .Field("fail", &UIManager::fail)
      .Field("failPanel", &UIManager::failPanel)
      .Field("complete", &UIManager::complete)
      .Field("winPanel", &UIManager::winPanel)
      .Field("normalCollect", &UIManager::normalCollect)
      .Field("crossPromo", &UIManager::crossPromo)
      .Field("InkBTN", &UIManager::InkBTN)
      .Field("skinBubble", &UIManager::skinBubble)
      .Field("Shop", &UIManager::Shop)
      .Field("starUIList", &UIManager::starUIList)
      .Field("LevelCoinUI", &UIManager::LevelCoinUI)
      .Field("nextBtn", &UIManager::nextBtn)
      .Field("CollectBtns", &UIManager::CollectBtns)
      .Field("levelText", &UIManager::levelText)
      .Field("levelTextInWin", &UIManager::levelTextInWin)
      .Field("coinText", &UIManager::coinText)
      .Field("coinTextInWin", &UIManager::coinTextInWin)
      .Field("totalStar", &UIManager::totalStar)
      .Field("starPoint", &UIManager::starPoint)
      .Field("endPoint", &UIManager::endPoint)
      .Field("coinPrefab", &UIManager::coinPrefab)
      .Field("allComplete", &UIManager::allComplete);
}

DG_REGISTER_UI_METHOD(UIManager, NextLevel);
DG_REGISTER_UI_METHOD(UIManager, Replay);
DG_REGISTER_UI_METHOD(UIManager, Home);
DG_REGISTER_UI_METHOD(UIManager, SkipLevel);

void UIManager::Awake() {
  Instance = this;
  startClock = false;
  timer = timerMax;
  // The scene's first frame is drawn before Start: its texts must not show the scene
  // file's placeholders. The level controller wakes first, so its level is known here.
  gameController = GameController::instance.Get();
  UpdateLevelUI();
  UpdataCoinUI();
}

void UIManager::OnEnable() {
  // The lambdas capture this, so the returned subscriptions are kept for OnDisable to remove;
  // otherwise the events would go on calling into a HUD that is disabled or gone.
  updateUISubscription_ = EventHandle::updateUI.Add([this] { OnUpdateUI(); });
  paintStartSubscription_ = EventHandle::paintStart.Add([this] { OnPaintStart(); });
}

void UIManager::OnDisable() {
  EventHandle::updateUI.Remove(updateUISubscription_);
  EventHandle::paintStart.Remove(paintStartSubscription_);
}

void UIManager::Start() {
  // Has to come before UpdateLevelUI, which returns without writing anything when there is no
  // controller.
  gameController = GameController::instance.Get();
  UpdateLevelUI();
  UpdataCoinUI();
}

void UIManager::Update() {
  if (startClock) {
    TickClock();
  }
  ShowInkAmount();
  HideUsedInkOffer();
  if (engine::Input::GetKeyDown(engine::Key::R)) {
    Replay();
  } else if (engine::Input::GetKeyDown(engine::Key::Escape)) {
    Home();
  }
}

void UIManager::TickClock() {
  if (timer > 0.0f) {
    timer -= engine::Time::deltaTime();
    // Rounding up keeps the label at 1 while any part of the last second remains: 9.98 shows 10
    // and 0.3 shows 1. The step that takes the timer to zero or below shows 0, and the result
    // follows on the next frame.
    SetText(clockText, fmt::format("{}", static_cast<int>(std::ceil(timer))));
  } else {
    // Clearing the flag first ends the countdown for good and also skips the GAMEOVER check below,
    // so a loss found by ShowResult does not start the fail sequence twice.
    startClock = false;
    SetShown(clock, false);
    ShowResult();
  }
  // Checked after every step of the countdown, so a loss ends the level in that frame instead of
  // waiting for the timer to reach zero.
  if (startClock && gameController &&
      gameController->currentState == GameController::STATE::GAMEOVER) {
    startClock = false;
    SetShown(clock, false);
    StartFail();
  }
}

void UIManager::ActiveClock() {
  SetShown(clock, true);
  startClock = true;
  // The hold lasts until ReleaseUiPreparation, which both the win and the fail path start; a new
  // way of ending the level must start it too.
  HoldUiPreparation(engine(), true);
}

void UIManager::ShowResult() {
  // The state is read again when time runs out, so a loss registered just before the end still
  // takes precedence over the win.
  if (gameController && gameController->currentState == GameController::STATE::GAMEOVER) {
    StartFail();
  } else {
    PlaySound(&AudioManager::winAudio);
    if (gameController) {
      gameController->currentState = GameController::STATE::FINISH;
    }
    StartCoroutine(WinSequence());
    StartCoroutine(ReleaseUiPreparation());
  }
  // Reaches OnUpdateUI, which chooses the win page's buttons from the star count before the
  // delayed page opens.
  EventHandle::CallUpdateUI();
}

void UIManager::StartFail() {
  PlaySound(&AudioManager::failAudio);
  StartCoroutine(FailSequence());
  StartCoroutine(ReleaseUiPreparation());
}

engine::Routine UIManager::ReleaseUiPreparation() {
  // Not in the frame the result banner comes on: that frame stays cheap too.
  co_await engine::NextFrame{};
  HoldUiPreparation(engine(), false);
}

engine::Routine UIManager::FailSequence() {
  SetShown(crossPromo, true);
  SetShown(fail, true);
  co_await engine::WaitForSeconds{kResultPageDelay};
  SetShown(failPanel, true);
  ShowInterstitial();
  SendProgression(sdk::ProgressionStatus::Fail, gameController ? gameController->levelIndex : 0);
}

engine::Routine UIManager::WinSequence() {
  const int levelIndex = gameController ? gameController->levelIndex : 0;
  UnlockIfFurthest(levelIndex);
  StoreWinNow();
  SetShown(complete, true);
  SetShown(crossPromo, true);
  co_await engine::WaitForSeconds{kResultPageDelay};
  // Play wraps to the first level after the last; the page says so, in the place of the
  // level's own ribbon, above the panel and clear of the cross-promotion panel.
  if (LastLevelWon()) {
    SetShown(complete, false);
    SetShown(allComplete, true);
  }
  SetShown(winPanel, true);
  ShowStarTotal();
  ShowInterstitial();
  SendProgression(sdk::ProgressionStatus::Complete, levelIndex);
  co_await engine::WaitForSeconds{kCollectDelay};
  // Below three stars there are no coins to decline: NEXT is the page's only way on.
  SetShown(normalCollect, gameController && gameController->_star == kFullStars);
}

void UIManager::StoreWinNow() {
  // On disk before the panel shows anything a server sent: no fault of the network can
  // take the stars just won.
  if (gameController) {
    gameController->SaveData();
  }
  if (SaveManager* save = SaveManager::instance.Get()) {
    save->SaveData();
    save->needSave = false;
  }
}

void UIManager::ShowStarTotal() {
  // The stars just saved count at once, not after the next recount (the page would show
  // the total without them, or the scene's placeholder below three stars).
  if (SaveManager* save = SaveManager::instance.Get()) {
    save->calStarNum();
  }
  if (totalStar) {
    totalStar->showNum();
  }
}

bool UIManager::LastLevelWon() const {
  // maxLevel is a count and levelIndex is zero-based, so with 50 levels the last one is index 49.
  // A count of zero is ruled out first, since it would otherwise be compared as index -1.
  return gameController && gameController->maxLevel > 0 &&
         gameController->levelIndex == gameController->maxLevel - 1;
}

void UIManager::OnUpdateUI() {
  UpdateStarUI();
  UpdataCoinUI();
  const bool fullStars = gameController && gameController->_star == kFullStars;
  if (fullStars) {
    engine::Log("3");
  }
  // The two sets are exclusive: three stars show the coin reward and its buttons, while fewer
  // stars, or no controller, show the plain next button.
  SetShown(nextBtn, !fullStars);
  SetShown(LevelCoinUI, fullStars);
  SetShown(CollectBtns, fullStars);
  if (fullStars && totalStar) {
    totalStar->showNum();
  }
}

void UIManager::OnPaintStart() {
  // This class does not show either object again, so once drawing starts they stay hidden unless
  // other code turns them on.
  SetShown(InkBTN, false);
  SetShown(skinBubble, false);
}

void UIManager::UpdateStarUI() {
  if (!gameController || gameController->currentState == GameController::STATE::GAMEOVER) {
    return;
  }
  // Only the star just lost is hidden; earlier drops raised their own update.
  const int lost = gameController->_star;
  // Three stars means nothing has been lost yet, and a negative count has no matching star.
  if (lost < 0 || lost >= kFullStars) {
    return;
  }
  // The new count is also the index of the lost star: dropping to 2 hides entries 2 and 5, one in
  // each row, and dropping to 0 hides entries 0 and 3.
  for (const std::size_t entry :
       {static_cast<std::size_t>(lost), static_cast<std::size_t>(lost + kFullStars)}) {
    // A list holding just one row is accepted; the entry for the other row is skipped.
    if (entry < starUIList.size()) {
      SetShown(starUIList[entry], false);
    }
  }
}

void UIManager::UpdataCoinUI() {
  SaveManager* save = SaveManager::instance.Get();
  if (save == nullptr) {
    return;
  }
  const std::string coins = fmt::format("{}", save->Coin() - coinsInFlight_);
  SetText(coinText, coins);
  SetText(coinTextInWin, coins);
}

void UIManager::UpdateLevelUI() {
  if (!gameController) {
    return;
  }
  const std::string level = fmt::format("{}{}", kLevelPrefix, gameController->levelIndex + 1);
  SetText(levelText, level);
  SetText(levelTextInWin, level);
}

void UIManager::ShowInkAmount() {
  DrawingManager* drawing = DrawingManager::Instance.Get();
  // Polled from Update rather than driven by an event, so the bar follows the ink while a line is
  // being drawn.
  if (inkAmont && drawing != nullptr) {
    inkAmont->fillAmount = drawing->GetInk();
  }
}

void UIManager::HideUsedInkOffer() {
  // Once its reward is paid the ink is unlimited: a second video would buy nothing.
  DrawingManager* drawing = DrawingManager::Instance.Get();
  if (drawing != nullptr && drawing->isInfinite) {
    SetShown(InkBTN, false);
  }
}

void UIManager::NextLevel() {
  // Uses the live controller instead of the gameController member, which stays empty until Start
  // has run.
  GameController* controller = GameController::instance.Get();
  if (controller == nullptr) {
    engine::LogError("UIManager: no GameController; cannot move to the next level");
    return;
  }
  // Unlocking and saving come before the increment because they concern the level just finished.
  // After a normal win the unlock has usually been made by WinSequence and does nothing here.
  UnlockIfFurthest(controller->levelIndex);
  controller->SaveData();
  controller->levelIndex += 1;
  if (GameDataManager* data = GameDataManager::instance.Get()) {
    // NextLevel and Replay load the same scene, so this index is what tells them apart: from index
    // 4, next hands over 5 and replay hands over 4.
    data->currentLevel = controller->levelIndex;
  }
  ShowInterstitial();
  LoadScene(kLevelScene);
}

void UIManager::Replay() {
  GameController* controller = GameController::instance.Get();
  GameDataManager* data = GameDataManager::instance.Get();
  if (controller != nullptr && data != nullptr) {
    data->currentLevel = controller->levelIndex;
  }
  ShowInterstitial();
  LoadScene(kLevelScene);
}

void UIManager::Home() {
  // The coins a win showed are the player's; only the video's extra is given up.
  if (gameController && gameController->currentState == GameController::STATE::FINISH) {
    gameController->GetCoin();
  }
  LoadScene(kHomeScene);
}

void UIManager::SkipLevel() {
  BaseAdsManager* ads = BaseAdsManager::INSTANCE.Get();
  if (ads == nullptr) {
    engine::LogError("UIManager: no ad manager; the level cannot be skipped");
    return;
  }
  // The callback holds a Ref instead of this, which lets it test whether the HUD still exists when
  // the reward arrives.
  engine::Ref<UIManager> self = this;
  ads->ShowRewardAds(BaseAdsManager::RewardType::Skip_Level, [self] {
    // The reward may arrive after the scene was left.
    if (!self) {
      return;
    }
    // The star count has to be set before NextLevel, because that is where SaveData is called.
    if (self->gameController) {
      self->gameController->setToOneStar();
    }
    self->NextLevel();
  });
}

void UIManager::CoinMove() {
  LaunchCarrying(0);
}

void UIManager::LaunchCarrying(int share) {
  if (!coinPrefab || !starPoint || !endPoint) {
    engine::LogError("UIManager: the coin flight needs a coin, a start point and an end point");
    coinsInFlight_ -= share;
    UpdataCoinUI();
    return;
  }
  engine::Ref<UIManager> self = this;
  LaunchCoin(*coinPrefab, starPoint->transform(), endPoint->transform(), [self, share] {
    if (self) {
      self->coinsInFlight_ -= share;
      self->UpdataCoinUI();
    }
  });
}

void UIManager::RepeatCoinMove(int carried) {
  // Paid already: the counters hold the coins back until they land.
  coinsInFlight_ += carried;
  UpdataCoinUI();
  StartCoroutine(CoinFlight(carried));
}

engine::Routine UIManager::CoinFlight(int carried) {
  int launched = 0;
  for (int i = 0; i < kFlightCoins; ++i) {
    const int share = carried * (i + 1) / kFlightCoins - launched;
    launched += share;
    LaunchCarrying(share);
    co_await engine::WaitForSeconds{kCoinInterval};
  }
}
