/*
 * Checks how a window turns SDL events into engine input, pause, mute and quit calls. The
 * fixture's tests build SDL events by hand and pass them straight to HandleEvent, so nothing goes
 * through SDL's event queue. Touches and keys are then read from the input system after
 * OnFrameStart, while pauses, quits and mutes are read from what the listener component and the
 * mute callback recorded. The last two tests need no window: they call the key map and the
 * settings file functions directly.
 */
#include "engine/platform/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/platform/app_absence.h"
#include "engine/platform/key_map.h"
#include "engine/platform/window_settings.h"
#include "engine/testing/temp_data_folder.h"

namespace engine {
namespace {

/// Remembers application pause and quit calls.
class AppEvents final : public Component {
 public:
  // Kept as a list in call order, so a pause reported twice shows up as an extra entry.
  std::vector<bool> pauses;
  int quits = 0;
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
  void OnApplicationQuit() override { ++quits; }
};

/// A 540 x 960 window on SDL's dummy video driver, with an engine whose input it feeds.
class WindowTest : public ::testing::Test {
 protected:
  // SDL video comes up before the window is created. A failed ASSERT here skips the test body, but
  // TearDown still runs.
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The absence test casts the engine's clock back to ManualClock, so the type made here must
    // match that cast.
    engine_ = std::make_unique<Engine>(std::make_unique<ManualClock>());
    input_ = &engine_->AddSystem<InputSystem>();
    events_ = &engine_->CreateGameObject("Listener").AddComponent<AppEvents>();
    options_.settingsFile = settings_;
    options_.mode = WindowMode::Windowed;
    options_.onMute = [this](bool muted) { mutes_.push_back(muted); };
    window_ = Window::Create(options_);
    ASSERT_NE(window_, nullptr);
  }
  // Members are destroyed only after TearDown returns, so the window and engine are released by
  // hand while SDL video is still up.
  void TearDown() override {
    window_.reset();
    engine_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void Send(const SDL_Event& e) { window_->HandleEvent(e, *engine_); }
  // Motion and button events use different members of the SDL_Event union, so the type decides
  // which one is filled. Positions are in window pixels.
  void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
    }
    Send(e);
  }
  // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Send(e);
  }
  void WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    Send(e);
  }
  void Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    Send(e);
  }
  /// The frame's touch after the queued reports are applied.
  Touch NextTouch() {
    input_->OnFrameStart();
    // With no touch a default Touch comes back, whose phase the tests read as Canceled.
    return input_->touchCount() > 0 ? input_->GetTouch(0) : Touch{};
  }

  testing::TempDataFolder settingsFolder_{"window"};
  // Built from settingsFolder_, so it must stay declared after it.
  std::filesystem::path settings_ = settingsFolder_ / "window.json";
  std::unique_ptr<Engine> engine_;
  InputSystem* input_ = nullptr;
  AppEvents* events_ = nullptr;
  WindowOptions options_;
  std::vector<bool> mutes_;
  std::unique_ptr<Window> window_;
};

TEST_F(WindowTest, MapsTheMouseToDesignPixels) {
  // The design is 1080 x 1920 with y pointing up, twice the window's size: x is 270 * 2 = 540 and
  // y is 1920 - 480 * 2 = 960.
  Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
  Touch t = NextTouch();
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, (Vector2{540, 960}));
  Mouse(SDL_MOUSEMOTION, 0, 0);
  t = NextTouch();
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.position, (Vector2{0, 1920})) << "top left of the window is the design top left";
  Mouse(SDL_MOUSEBUTTONUP, 540, 960);
  EXPECT_EQ(NextTouch().phase, TouchPhase::Ended);
}

TEST_F(WindowTest, IgnoresPressesOnTheBarsAndClampsMovesIntoTheScreen) {
  SDL_SetWindowSize(window_->handle(), 1280, 720);  // the screen is x 437..842, bars beside
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 300);
  NextTouch();
  EXPECT_EQ(input_->touchCount(), 0);
  // Releases the ignored press, so that the next press starts from a button that is up.
  Mouse(SDL_MOUSEBUTTONUP, 100, 300);
  Mouse(SDL_MOUSEBUTTONDOWN, 640, 360);
  const Touch t = NextTouch();
  EXPECT_EQ(t.phase, TouchPhase::Began);
  // At a height of 720 one window pixel is about 2.67 design pixels, and the left bar is 437.5
  // pixels wide. Rounding that half pixel shifts x by about 1.3, which the tolerance covers.
  EXPECT_NEAR(t.position.x, 540.0f, 2.0f);
  EXPECT_NEAR(t.position.y, 960.0f, 2.0f);
  // x 1200 lies on the right bar, so it is held at the design's right edge, 1080.
  Mouse(SDL_MOUSEMOTION, 1200, 0);
  EXPECT_EQ(NextTouch().position, (Vector2{1080, 1920}));
}

TEST_F(WindowTest, DropsMouseCopiesOfTouchesAndFollowsTheFirstFinger) {
  // SDL marks the mouse events it makes from touches with this id; accepting them would report one
  // finger twice.
  Mouse(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_TOUCH_MOUSEID);
  EXPECT_EQ(NextTouch().phase, TouchPhase::Canceled) << "no touch: the copy was dropped";
  Finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
  Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger is ignored
  Touch t = NextTouch();
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, (Vector2{270, 960}));
  Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
  // x is 0.5 * 1080 = 540 and y is 1920 - 0.25 * 1920 = 1440.
  Finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
  t = NextTouch();
  EXPECT_EQ(t.position, (Vector2{540, 1440}));
  Finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
  EXPECT_EQ(NextTouch().phase, TouchPhase::Ended);
}

TEST_F(WindowTest, FocusLossPausesAndMutesAndCancelsTheTouch) {
  Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
  // Applies the press first, so a touch is under way when the focus goes.
  NextTouch();
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // reported once
  EXPECT_EQ(NextTouch().phase, TouchPhase::Canceled);
  EXPECT_EQ(events_->pauses, (std::vector<bool>{true}));
  EXPECT_EQ(mutes_, (std::vector<bool>{true}));
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(events_->pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(mutes_, (std::vector<bool>{true, false}));
}

TEST_F(WindowTest, MinimisingIsGoingAwayReportedOnceWithTheFocusLoss) {
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(window_->away());
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  // Restoring ends only the minimised half of being away; the focus must return too before the
  // pause is lifted.
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  EXPECT_TRUE(window_->away()) << "still without focus";
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_FALSE(window_->away());
  EXPECT_EQ(events_->pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(mutes_, (std::vector<bool>{true, false}));
}

TEST_F(WindowTest, AReturnSaysHowLongTheWindowWasAwayAndWhetherItWasHidden) {
  auto& clock = static_cast<ManualClock&>(engine_->clock());
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  clock.Advance(3.0);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  const AppAbsence* absence = engine_->GetSystem<AppAbsence>();
  ASSERT_NE(absence, nullptr);
  EXPECT_FALSE(absence->hidden) << "only out of focus";
  EXPECT_DOUBLE_EQ(absence->seconds, 3.0);

  // The absence is timed from the focus loss, not from the minimising: 1 + 1 = 2 seconds. The same
  // absence pointer is read again, so the second return must update that object.
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  clock.Advance(1.0);
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  clock.Advance(1.0);
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  EXPECT_TRUE(window_->away()) << "still without focus";
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(absence->hidden) << "minimised after the focus went";
  EXPECT_DOUBLE_EQ(absence->seconds, 2.0);
  EXPECT_EQ(events_->pauses, (std::vector<bool>{true, false, true, false}));
}

TEST_F(WindowTest, ACloseIsAnApplicationQuit) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  Send(e);
  EXPECT_EQ(events_->quits, 1);
  EXPECT_TRUE(engine_->quitRequested());
}

TEST_F(WindowTest, KeysReachTheInputAndBackIsEscape) {
  Key(SDL_KEYDOWN, SDLK_ESCAPE);
  Key(SDL_KEYDOWN, SDLK_r);
  input_->OnFrameStart();
  EXPECT_TRUE(input_->GetKeyDown(engine::Key::Escape));
  EXPECT_TRUE(input_->GetKeyDown(engine::Key::R));
  Key(SDL_KEYUP, SDLK_ESCAPE);
  Key(SDL_KEYDOWN, SDLK_AC_BACK);
  input_->OnFrameStart();
  // The release is still reported although Back, which maps to Escape as well, is pressed after it
  // in the same frame.
  EXPECT_TRUE(input_->GetKeyUp(engine::Key::Escape));
}

TEST_F(WindowTest, F11TogglesFullscreenAndTheWindowRemembersIt) {
  EXPECT_FALSE(window_->fullscreen());
  Key(SDL_KEYDOWN, SDLK_F11);
  Key(SDL_KEYUP, SDLK_F11);
  EXPECT_TRUE(window_->fullscreen());
  // The file already holds the new state while the window is open, so saving does not wait for it
  // to close.
  EXPECT_EQ(WindowSettings::LoadFullscreen(settings_), std::optional<bool>(true));
  input_->OnFrameStart();
  EXPECT_FALSE(input_->GetKeyDown(engine::Key::F11)) << "the window keeps F11 for itself";
  // The old window goes first; assigning directly would destroy it only after the new one had been
  // created.
  window_.reset();
  options_.mode = WindowMode::Remembered;
  window_ = Window::Create(options_);
  ASSERT_NE(window_, nullptr);
  EXPECT_TRUE(window_->fullscreen());
  window_->ToggleFullscreen();
  EXPECT_EQ(WindowSettings::LoadFullscreen(settings_), std::optional<bool>(false));
}

struct KeyCase {
  SDL_Keycode sdl;
  engine::Key key;
};

TEST(KeyMap, NamesTheKeysTheGameUses) {
  // Escape and Back share one engine key, and Caps Lock stands for keys without a mapping, which
  // give Unknown.
  const KeyCase cases[] = {{SDLK_a, Key::A},
                           {SDLK_r, Key::R},
                           {SDLK_z, Key::Z},
                           {SDLK_0, Key::Alpha0},
                           {SDLK_9, Key::Alpha9},
                           {SDLK_F1, Key::F1},
                           {SDLK_F12, Key::F12},
                           {SDLK_ESCAPE, Key::Escape},
                           {SDLK_AC_BACK, Key::Escape},
                           {SDLK_RETURN, Key::Return},
                           {SDLK_SPACE, Key::Space},
                           {SDLK_LEFT, Key::LeftArrow},
                           {SDLK_CAPSLOCK, Key::Unknown}};
  for (const KeyCase& c : cases) {
    EXPECT_EQ(KeyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
  }
}

TEST(WindowSettings, RemembersFullscreenAndReportsABrokenFile) {
  const testing::TempDataFolder dir("window-settings");
  const auto file = dir / "nested/window.json";
  // A missing file gives no value rather than false, so a caller can tell it from a saved windowed
  // state.
  EXPECT_EQ(WindowSettings::LoadFullscreen(file), std::nullopt);
  ASSERT_TRUE(WindowSettings::SaveFullscreen(file, true));
  EXPECT_EQ(WindowSettings::LoadFullscreen(file), std::optional<bool>(true));
  { std::ofstream(file) << "{\"fullscreen\": \"yes\"}"; }
  std::vector<std::string> errors;
  // Added after the earlier loads, so only the broken file's error is counted. The lambda holds a
  // reference to errors and must be removed before that goes out of scope.
  const int id = Logger::AddListener([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) {
      errors.emplace_back(text);
    }
  });
  EXPECT_EQ(WindowSettings::LoadFullscreen(file), std::nullopt);
  Logger::RemoveListener(id);
  EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace engine
