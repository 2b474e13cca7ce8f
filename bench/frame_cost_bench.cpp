#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/play_harness.h"
#include "engine/testing/temp_data_folder.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/game_controller.h"
#include "game/level_autoplay.h"
#include "sdk/ads/ad_screen.h"
#include "ui/home_manager.h"
#include "ui/ui_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

// The busiest level: two hives, two dogs' worth of bees on one pen, and a target band.
constexpr int kBusiestLevel = 11;
// Frames after a result within which its page must have opened (the page waits 1 s).
constexpr int kResultPageFrames = 120;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

/// The real game headless, with every frame's draw list prepared as the window would (the
/// world's renderers and the UI), so the figures include what drawing costs on the CPU.
class GameRun {
 public:
  GameRun() : harness_(Options(render_)) {
    engine::DataFolder::SetOverride(data_.path());
    engine::Scenes(harness_.engine())
        .SetBuildList({{"Boot", "scenes/boot.json", {}},
                       {"Level", "scenes/level.json", {}},
                       {"Home", "scenes/home.json", {}}});
  }
  ~GameRun() { engine::DataFolder::SetOverride({}); }
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  engine::testing::PlayHarness& harness() { return harness_; }
  /// Plays levels; each of its frames goes through step when set, else through Frame.
  LevelAutoplay& autoplay() { return autoplay_; }
  std::function<void()> step;

  /// One frame of play followed by its draw list.
  void Frame() {
    harness_.RunFrames(1);
    render_->PrepareFrame(render_->CurrentLetterbox(), list_);
    benchmark::DoNotOptimize(list_.commands().data());
  }

 private:
  static engine::testing::PlayOptions Options(engine::RenderSystem*& render) {
    engine::testing::PlayOptions options;
    options.setup = [&render](engine::Engine& engine) {
      engine.AddSystem<engine::AudioSystem>(engine::AudioSystem::Output::Silent);
      render = &engine.AddSystem<engine::RenderSystem>(engine);
      engine.AddSystem<engine::UiSystem>(engine);
    };
    return options;
  }

  engine::testing::TempDataFolder data_{"frame-bench"};
  engine::RenderSystem* render_ = nullptr;
  engine::testing::PlayHarness harness_;
  engine::DrawList list_;
  LevelAutoplay autoplay_{harness_.engine(), [this] { step ? step() : Frame(); }};
};

// Kept out of line so instruction counts can be taken of exactly the measured frames:
//   valgrind --tool=callgrind --toggle-collect='*MeasuredFrame*' dg_bench
//   --benchmark_filter=PlayFrame   (bench/run does this when valgrind is there)
[[gnu::noinline]] double MeasuredFrame(GameRun& run) {
  const Clock::time_point t0 = Clock::now();
  run.Frame();
  return Seconds(Clock::now() - t0);
}

// The home scene's first frame after a level, apart so callgrind can count it alone:
//   valgrind --tool=callgrind --toggle-collect='*MeasuredHomeFrame*' dg_bench
[[gnu::noinline]] double MeasuredHomeFrame(GameRun& run) {
  return MeasuredFrame(run);
}

bool Playing() {
  return GameController::instance &&
         GameController::instance->currentState == GameController::STATE::PLAYING;
}

// A frame of the busiest level in play (the stroke released, the bees out, the clock
// running) with its draw list: the mean over an attempt's play frames.
void BM_PlayFrameBusiestLevel(benchmark::State& state) {
  GameRun run;
  double total = 0.0;
  int frames = 0;
  run.step = [&] {
    if (Playing()) {
      total += MeasuredFrame(run);
      ++frames;
    } else {
      run.Frame();
    }
  };
  std::string error;
  if (run.autoplay().LevelCount(&error) <= kBusiestLevel) {
    state.SkipWithError(error.empty() ? "the busiest level is missing" : error.c_str());
    return;
  }
  int perAttempt = 0;
  for (auto _ : state) {
    total = 0.0;
    frames = 0;
    const LevelAttempt attempt = run.autoplay().PlaySolution(kBusiestLevel);
    if (!attempt.error.empty() || frames == 0) {
      state.SkipWithError(attempt.error.empty() ? "no frame of play" : attempt.error.c_str());
      break;
    }
    perAttempt = frames;
    state.SetIterationTime(total / frames);
  }
  state.counters["frames"] = perAttempt;
  state.SetLabel("figure:play frame of the busiest level with its draw list:ms");
}
BENCHMARK(BM_PlayFrameBusiestLevel)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

bool Shown(const engine::Ref<engine::GameObject>& object) {
  return object && object->activeInHierarchy();
}

/// Times frames, keeping the slowest in which the result banner ("complete" or "fail") or
/// a second later its page came on.
struct PageWatch {
  bool win = true;
  double slowest = 0.0;

  std::vector<engine::Ref<engine::GameObject>> Pages() const {
    const UIManager* hud = UIManager::Instance.Get();
    if (hud == nullptr) {
      return {};
    }
    if (win) {
      return {hud->complete, hud->winPanel};
    }
    return {hud->fail, hud->failPanel};
  }
  void Frame(GameRun& run) {
    const std::vector<engine::Ref<engine::GameObject>> pages = Pages();
    std::vector<bool> before;
    for (const auto& page : pages) {
      before.push_back(Shown(page));
    }
    const double took = MeasuredFrame(run);
    for (std::size_t p = 0; p < pages.size(); ++p) {
      if (!before[p] && Shown(pages[p])) {
        slowest = std::max(slowest, took);
      }
    }
  }
  bool PageShown() const {
    const auto pages = Pages();
    return !pages.empty() && Shown(pages.back());
  }
};

/// Closes a full-screen advert shown with a result once it can be closed, as a player
/// would, so the next attempt's touches reach the game.
void CloseAdvert(GameRun& run) {
  constexpr int kMaxFrames = 1200;
  for (int i = 0; i < kMaxFrames; ++i) {
    auto* screen = run.harness().engine().FindObjectOfType<sdk::AdScreen>();
    if (screen == nullptr) {
      return;
    }
    engine::GameObject* close = screen->closeButton();
    if (close != nullptr && close->activeInHierarchy()) {
      close->GetComponent<engine::Button>()->Click();
    }
    run.Frame();
  }
}

/// Plays the busiest level to a win or a loss and on until its page opened; the slowest
/// frame in which the banner or the page came on.
double ResultPage(GameRun& run, bool win, std::string& error) {
  PageWatch watch{win};
  run.step = [&] { watch.Frame(run); };
  const LevelAttempt attempt =
      win ? run.autoplay().PlaySolution(kBusiestLevel) : run.autoplay().PlayBaseline(kBusiestLevel);
  run.step = nullptr;
  if (!attempt.error.empty() || attempt.won != win) {
    error = attempt.error.empty() ? "the attempt had the other result" : attempt.error;
    return 0.0;
  }
  for (int i = 0; i < kResultPageFrames && !watch.PageShown(); ++i) {
    watch.Frame(run);
  }
  if (!watch.PageShown()) {
    error = "the result page did not open";
  }
  CloseAdvert(run);
  return watch.slowest;
}

// A result page opened again in a session (each attempt loads the level afresh): the labels
// drawn the first time are kept.
void ResultPageBench(benchmark::State& state, bool win) {
  GameRun run;
  std::string error;
  ResultPage(run, win, error);
  for (auto _ : state) {
    const double seconds = error.empty() ? ResultPage(run, win, error) : 0.0;
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetLabel(win ? "figure:open the win page:ms" : "figure:open the fail page:ms");
}

void BM_OpenWinPage(benchmark::State& state) {
  ResultPageBench(state, true);
}
BENCHMARK(BM_OpenWinPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_OpenFailPage(benchmark::State& state) {
  ResultPageBench(state, false);
}
BENCHMARK(BM_OpenFailPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The first win of a session: every label of the banner, the page and the advert shown with
// it is drawn from the font for the first time.
void BM_OpenWinPageFirstTime(benchmark::State& state) {
  for (auto _ : state) {
    GameRun run;
    std::string error;
    const double seconds = ResultPage(run, true, error);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(seconds);
  }
  state.SetLabel("figure:open the win page the first time:ms");
}
BENCHMARK(BM_OpenWinPageFirstTime)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The first attempt of a session: the slowest frame of the level while the UI draws the
// hidden pages' labels ahead (a few a frame), so the result page opens with its pixels ready.
// The scene's first frames are left out: they start its objects and draw its shown labels the
// first time, dear with or without drawing ahead. The counter says how many frames it took.
void BM_FrameWhilePreparingPages(benchmark::State& state) {
  constexpr int kLoadFrames = 2;
  int preparedFrames = 0;
  for (auto _ : state) {
    GameRun run;
    const auto* ui = run.harness().engine().GetSystem<engine::UiSystem>();
    const auto& scenes = engine::Scenes(run.harness().engine());
    double slowest = 0.0;
    int levelFrames = 0;
    preparedFrames = 0;
    run.step = [&] {
      levelFrames += scenes.activeScene().name == "Level" ? 1 : 0;
      if (ui == nullptr || !ui->preparing() || levelFrames <= kLoadFrames) {
        run.Frame();
        return;
      }
      slowest = std::max(slowest, MeasuredFrame(run));
      ++preparedFrames;
    };
    const LevelAttempt attempt = run.autoplay().PlaySolution(kBusiestLevel);
    if (!attempt.error.empty() || preparedFrames == 0) {
      state.SkipWithError(attempt.error.empty() ? "nothing was prepared" : attempt.error.c_str());
      break;
    }
    state.SetIterationTime(slowest);
  }
  state.counters["frames"] = preparedFrames;
  state.SetLabel("figure:slowest level frame while the pages' labels are drawn ahead:ms");
}
BENCHMARK(BM_FrameWhilePreparingPages)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

/// The frame in which a home panel opens (its button's call made just before it).
double OpenPanel(GameRun& run, const engine::Ref<engine::GameObject>& panel,
                 const std::function<void()>& open) {
  open();
  const double took = MeasuredFrame(run);
  const bool opened = Shown(panel);
  if (panel) {
    panel->SetActive(false);
  }
  run.Frame();
  return opened ? took : -1.0;
}

/// The frame that opens each page a player opens, in seconds.
struct PageTimes {
  double win = 0.0;
  double fail = 0.0;
  double home = 0.0;
  double selector = 0.0;
  double settings = 0.0;
  double shop = 0.0;
  /// The slowest home frame while the home screen shows before a panel opens.
  double homeShows = 0.0;

  double Slowest() const { return std::max({win, fail, home, selector, settings, shop}); }
  void Report(benchmark::State& state) const {
    state.counters["win"] = win * 1e3;
    state.counters["fail"] = fail * 1e3;
    state.counters["home"] = home * 1e3;
    state.counters["selector"] = selector * 1e3;
    state.counters["settings"] = settings * 1e3;
    state.counters["shop"] = shop * 1e3;
  }
};

/// The win and the fail page of the busiest level, then the home scene's first frame after
/// it loaded, showFrames of it showing, and the level selector, the settings and the shop
/// opened from it. Empty, or what did not open.
std::string OpenEveryPage(GameRun& run, PageTimes& t, int showFrames) {
  std::string error;
  t.win = ResultPage(run, true, error);
  if (error.empty()) {
    t.fail = ResultPage(run, false, error);
  }
  if (!error.empty()) {
    return error;
  }
  if (!engine::Scenes(run.harness().engine()).LoadSceneNow(2)) {
    return "the home scene did not load";
  }
  t.home = MeasuredHomeFrame(run);
  HomeManager* manager = HomeManager::instance.Get();
  if (manager == nullptr) {
    return "no home manager";
  }
  t.homeShows = 0.0;
  for (int i = 0; i < showFrames; ++i) {
    t.homeShows = std::max(t.homeShows, MeasuredFrame(run));
  }
  t.selector = OpenPanel(run, manager->levelPanel, [&] { manager->ShowLevelSelector(); });
  t.settings = OpenPanel(run, manager->settingPanel, [&] { manager->ShowSetting(); });
  t.shop = OpenPanel(run, manager->shopPanel, [&] { manager->Shop(); });
  if (t.selector < 0.0 || t.settings < 0.0 || t.shop < 0.0) {
    return "a home page did not open";
  }
  return {};
}

// Every page a player opens, each once before timing (the shop loads its atlases then). The
// figure is the slowest page, the counters each one.
void BM_OpenAnyPage(benchmark::State& state) {
  GameRun run;
  PageTimes t;
  if (const std::string error = OpenEveryPage(run, t, 0); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    if (const std::string error = OpenEveryPage(run, t, 0); !error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(t.Slowest());
    t.Report(state);
  }
  state.SetLabel("figure:open any page (slowest of win, fail, home, levels, settings, shop):ms");
}
BENCHMARK(BM_OpenAnyPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same pages each opened the first time in a fresh process (fresh fonts, atlases not
// loaded yet). A player looks at the home screen a moment before opening a panel, while the
// shop is built and the panels' labels are drawn ahead.
void BM_OpenAnyPageFirstTime(benchmark::State& state) {
  constexpr int kHomeFrames = 60;
  for (auto _ : state) {
    GameRun run;
    PageTimes t;
    if (const std::string error = OpenEveryPage(run, t, kHomeFrames); !error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(t.Slowest());
    t.Report(state);
    state.counters["homeShows"] = t.homeShows * 1e3;
  }
  state.SetLabel(
      "figure:open any page the first time (slowest of win, fail, home, levels, settings, "
      "shop):ms");
}
BENCHMARK(BM_OpenAnyPageFirstTime)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
