/*
 * Runs whole games through RunOffscreen and RunWindowed and checks the frames, the pause and quit
 * calls, the clock and the saved picture. Game sets up an engine whose camera clears to red, so a
 * correct screenshot can be told by its size and its middle pixel. Lifecycle counts what the
 * engine calls, and GoesAway plays a window that loses the focus and gets it back from another
 * thread.
 */
#include "engine/platform/app_runner.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/testing/temp_data_folder.h"

namespace engine {
namespace {

/// Remembers application pause and quit calls, and the frames it saw.
class Lifecycle final : public Component {
 public:
  int updates = 0;
  int pauses = 0;
  int quits = 0;
  void Update() override { ++updates; }
  // Only going away is counted; the call for coming back adds nothing.
  void OnApplicationPause(bool paused) override { pauses += paused ? 1 : 0; }
  void OnApplicationQuit() override { ++quits; }
};

/// An engine with the presentation systems, a camera and a lifecycle recorder.
struct Game {
  explicit Game(std::unique_ptr<Clock> clock) : engine(std::move(clock)) {
    engine.AddSystem<InputSystem>();
    engine.AddSystem<RenderSystem>(engine);
    GameObject& camera = engine.CreateGameObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<Camera>().backgroundColor = {1, 0, 0, 1};
    life = &engine.CreateGameObject("Life").AddComponent<Lifecycle>();
  }
  Engine engine;
  // Points at a component the engine owns, so it is valid only as long as the engine keeps that
  // object.
  Lifecycle* life;
};

// The screenshots of this process's tests; removed at exit.
std::filesystem::path TempPng(const char* name) {
  static const testing::TempDataFolder folder("runner");
  return folder / name;
}

// A failed load returns from this helper only; the calling test goes on.
void ExpectRedDesignPng(const std::filesystem::path& file) {
  SDL_Surface* image = IMG_Load(file.string().c_str());
  ASSERT_NE(image, nullptr) << IMG_GetError();
  EXPECT_EQ(image->w, 1080);
  EXPECT_EQ(image->h, 1920);
  // Converts to a fixed order of four bytes, R, G, B, A, whatever format the PNG was loaded in.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0);
  // The middle pixel, row 960 and column 540. Rows are stepped by pitch because a surface may pad
  // them.
  const auto* px = static_cast<const std::uint8_t*>(rgba->pixels) + 960 * rgba->pitch + 540 * 4;
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(image);
}

TEST(AppRunner, OffscreenRunsTheFramesThenSavesTheDesignFrameAndQuits) {
  auto clock = std::make_unique<ManualClock>();
  // Taken before the clock is moved into the game. The move hands over ownership but leaves the
  // clock where it is, so the reference stays good while the engine lives.
  ManualClock& manual = *clock;
  Game game(std::move(clock));
  const auto file = TempPng("dg_offscreen_runner_test.png");
  EXPECT_EQ(RunOffscreen(game.engine, manual, 5, file.string()), 0);
  EXPECT_EQ(game.life->updates, 5);
  EXPECT_EQ(game.life->pauses, 1);
  EXPECT_EQ(game.life->quits, 1);
  // The runner advances the manual clock by 1/60 s per frame, so no real time is involved.
  EXPECT_NEAR(manual.Now(), 5.0 / 60.0, 1e-9);
  ExpectRedDesignPng(file);
  std::filesystem::remove(file);
}

TEST(AppRunner, OffscreenWithoutARenderSystemCannotSaveAScreenshot) {
  auto clock = std::make_unique<ManualClock>();
  ManualClock& manual = *clock;
  Engine engine(std::move(clock));
  // An empty path asks for no screenshot, so the run succeeds even though nothing can draw.
  EXPECT_EQ(RunOffscreen(engine, manual, 2, ""), 0);
  EXPECT_NE(RunOffscreen(engine, manual, 2, TempPng("dg_unused.png").string()), 0);
}

TEST(AppRunner, WindowedRunsOnTheVideoDriverAndSavesTheLastFrame) {
  Game game(std::make_unique<SteadyClock>());
  const auto file = TempPng("dg_windowed_runner_test.png");
  WindowOptions options;
  options.mode = WindowMode::Windowed;
  EXPECT_EQ(RunWindowed(game.engine, options, 3, file.string()), 0);
  EXPECT_EQ(game.life->updates, 3);
  EXPECT_EQ(game.life->quits, 1);
  EXPECT_EQ(game.engine.GetSystem<RenderSystem>()->framesDrawn(), 3);
  EXPECT_EQ(game.engine.GetSystem<RenderSystem>()->device(), nullptr) << "released with the window";
  ExpectRedDesignPng(file);
  std::filesystem::remove(file);
}

/// Sends the window away on its third frame and notes what the game saw meanwhile.
class GoesAway final : public Component {
 public:
  int updates = 0;
  int updatesWhileAway = 0;
  bool away = false;
  float longestDelta = 0.0f;
  void Update() override {
    ++updates;
    updatesWhileAway += away ? 1 : 0;
    // The first frame's delta is left out, so only the gaps between later frames count.
    if (updates > 1) {
      longestDelta = std::max(longestDelta, Time::unscaledDeltaTime());
    }
    if (updates == 3) {
      // Only queues the event. The pause arrives once the runner takes it from SDL's queue, after
      // this update.
      PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    }
  }
  void OnApplicationPause(bool paused) override { away = paused; }

  static void PushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
  }
};

TEST(AppRunner, AnAwayWindowRunsNoFramesAndTheTimeAwayNeverReachesTheGame) {
  Game game(std::make_unique<SteadyClock>());
  auto& recorder = game.engine.CreateGameObject("Away").AddComponent<GoesAway>();
  std::thread comesBack([] {
    // Has to outlast the start and the first three frames, so that the return is queued after the
    // loss.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    GoesAway::PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  });
  WindowOptions options;
  options.mode = WindowMode::Windowed;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(RunWindowed(game.engine, options, 40, ""), 0);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Joined before the thread object goes out of scope, since destroying a joinable thread ends the
  // program.
  comesBack.join();
  EXPECT_EQ(recorder.updatesWhileAway, 0);
  EXPECT_GT(recorder.updates, 3) << "frames go on after the return";
  EXPECT_LT(recorder.longestDelta, 0.2f) << "the first frame back must not carry the time away";
  // Game time must lack most of the 0.4 s pause; the 0.1 s left over allows for the start and the
  // frames before the window went away.
  EXPECT_LT(Time::unscaledTime(), wall - 0.3);
}

}  // namespace
}  // namespace engine
