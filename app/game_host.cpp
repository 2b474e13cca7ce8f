#include "app/game_host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/app_runner.h"
#include "engine/platform/gl_driver_probe.h"
#include "engine/platform/window_options.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/build_settings.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs_system.h"
#include "engine/tasks/task_system.h"
#include "engine/ui/ui_system.h"
#include "game/game_data_manager.h"
#include "game/level_autoplay.h"
#include "sdk/ads/ad_network_settings.h"
#include "sdk/ads/mediation_sdk.h"
#include "sdk/ads/simulated_ad_network.h"

namespace app {
namespace {

// Frames a headless run without --frames plays before it stops by itself.
constexpr int kDefaultHeadlessFrames = 600;
constexpr const char* kWindowSettingsFile = "window.json";
constexpr const char* kBootSceneName = "Boot";

/// The build-settings sections whose addresses --promo-base points at its server: the
/// cross-promotion catalogue (which the house ads read too) and cross-map.
constexpr std::string_view kPromoBaseSections[] = {"crosspromo"};

/// Developer scenes whose headless frames keep to real time: they wait on a server. (The
/// house-ads scene waits on its downloads itself and ends the run when it is done.)
bool PacedScene(const std::string& scene) {
  return scene == "CrossPromo";
}

/// Index 0 is the boot scene and index 1 the game scene; developer scenes follow.
std::vector<engine::SceneEntry> BuildList() {
  return {
      {"Boot", "scenes/boot.json", {}},       {"Level", "scenes/level.json", {}},
      {"Home", "scenes/home.json", {}},       {"Sample", "scenes/sample.json", {}},
      {"Gallery", "scenes/gallery.json", {}}, {"HouseAds", "scenes/house_ads.json", {}},
      {"Videos", "scenes/videos.json", {}},   {"CrossPromo", "scenes/cross_promo.json", {}},
  };
}

bool LoadFirstScene(engine::Engine& engine, const AppOptions& options) {
  engine::SceneManager& scenes = engine::Scenes(engine);
  scenes.SetBuildList(BuildList());
  // Development runs say which scene is on screen (scripted play follows the log).
  scenes.AddSceneLoaded(
      [](const engine::SceneInfo& scene) { engine::Log("scene '{}' loaded", scene.name); });
  if (options.level > 0 && !options.autoplay) {
    // The boot scene's data holder opens that level instead of the saved one.
    const int level = options.level;
    scenes.AddSceneLoaded([level](const engine::SceneInfo& scene) {
      if (scene.name == kBootSceneName && GameDataManager::instance) {
        GameDataManager::instance->startLevel = level;
      }
    });
  }
  const int index = options.scene.empty() ? 0 : scenes.BuildIndexOf(options.scene);
  if (index < 0) {
    std::fprintf(stderr, "doodle-guard: no scene named '%s'\n", options.scene.c_str());
    return false;
  }
  return scenes.LoadSceneNow(index);
}

/// The host services every run has, in frame order: input first, storage flushed last.
void AddSystems(engine::Engine& engine, bool headless) {
  engine.AddSystem<engine::InputSystem>();
  engine.AddSystem<engine::PhysicsWorld>();
  engine.AddSystem<engine::TaskSystem>();
  engine.AddSystem<engine::AudioSystem>(headless ? engine::AudioSystem::Output::Silent
                                                 : engine::AudioSystem::Output::Device);
  engine.AddSystem<engine::RenderSystem>(engine);
  engine.AddSystem<engine::UiSystem>(engine);
  engine.AddSystem<engine::PrefsSystem>(engine::DataFolder::Path());
}

engine::WindowOptions WindowOptionsFor(const AppOptions& options) {
  engine::WindowOptions window;
  window.mode = options.fullscreen ? engine::WindowMode::Fullscreen
                : options.windowed ? engine::WindowMode::Windowed
                                   : engine::WindowMode::Remembered;
  window.settingsFile = engine::DataFolder::Path() / kWindowSettingsFile;
  window.onMute = [](bool muted) { engine::AudioListener::SetFocusMuted(muted); };
  return window;
}

/// Whether the window should skip OpenGL: the display's driver rasterises on the CPU.
bool DrawsInSoftware(engine::GlDriverProbe& probe) {
  const std::string driver = probe.Finish(engine::GlDriverProbe::kTimeout);
  if (!engine::RenderDevice::DrawsOnCpu(driver)) {
    return false;
  }
  engine::Log("window: the OpenGL driver '{}' draws on the CPU; drawing in software", driver);
  return true;
}

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

/// The simulated ad network of this run: the data folder's settings, the command line's
/// shortcut over them; without a player, full-screen ads close themselves.
void InstallAdNetwork(const AppOptions& options, bool headless) {
  sdk::AdNetworkSettings settings =
      sdk::AdNetworkSettings::Load(engine::DataFolder::Path() / sdk::AdNetworkSettings::kFileName);
  if (!options.ads.empty()) {
    settings.ApplyPreset(options.ads);
  }
  settings.autoClose = headless;
  sdk::Mediation::Install(std::make_shared<sdk::SimulatedAdNetwork>(settings));
}

/// Plays every level with its reference stroke and prints one line per level; 0 when all
/// were won.
int RunAutoplay(engine::Engine& engine, engine::ManualClock& clock, const AppOptions& options) {
  LevelAutoplay autoplay(engine, [&] {
    clock.Advance(1.0 / 60.0);
    engine.RunFrame();
  });
  autoplay.frameLimit = options.frames;
  autoplay.alignSteps = true;
  const int count = autoplay.LevelCount();
  if (count == 0) {
    std::fprintf(stderr, "doodle-guard: autoplay found no levels\n");
    return 1;
  }
  if (options.level > count) {
    std::fprintf(stderr, "doodle-guard: there are only %d levels\n", count);
    return 1;
  }
  const int first = options.level > 0 ? options.level - 1 : 0;
  const int last = options.level > 0 ? options.level : count;
  int lost = 0;
  for (int i = first; i < last; ++i) {
    const LevelAttempt attempt =
        options.baseline ? autoplay.PlayBaseline(i) : autoplay.PlaySolution(i);
    std::printf("level %d: %s, %d stars, ink %.2f, %d frames%s%s\n", i + 1,
                attempt.won ? "win" : "lose", attempt.stars, attempt.inkUsed, attempt.frames,
                attempt.error.empty() ? "" : ": ", attempt.error.c_str());
    lost += attempt.won ? 0 : 1;
  }
  std::fflush(stdout);
  // One more frame, drawn, when a screenshot was asked for (after the result page's frames,
  // paced so that its fetches keep step); then the normal quit.
  const int code = engine::RunOffscreen(engine, clock, 1 + options.resultFrames, options.screenshot,
                                        options.resultFrames > 0);
  const bool expected = options.baseline ? lost == last - first : lost == 0;
  return expected ? code : 1;
}

/// Autoplay wins levels and so writes progress: unless a data folder was given, it plays in
/// a new scratch folder of its own, so runs at the same time never share a record, and
/// leaves the player's record alone. Empty when none can be made.
std::filesystem::path ScratchDataFolder() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) {
    return {};
  }
  std::string pattern = (base / "doodle-guard-autoplay-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    return {};
  }
  return pattern;
}

/// Builds the engine and runs it; the clock decides whether frames are real time.
int Run(const AppOptions& options, bool headless, engine::GlDriverProbe& glProbe) {
  std::unique_ptr<engine::Clock> clock;
  engine::ManualClock* manual = nullptr;
  if (headless) {
    auto owned = std::make_unique<engine::ManualClock>();
    manual = owned.get();
    clock = std::move(owned);
  } else {
    clock = std::make_unique<engine::SteadyClock>();
  }
  engine::Engine engine(std::move(clock));
  engine.SetDevelopmentBuild(options.dev);
  engine::Assets(engine).SetRoot(DG_ASSET_DIR);
  engine::Assets(engine).AddSearchRoot(DG_GENERATED_DIR);
  // Without them the features that need an id or a host do nothing; the game still plays.
  engine::BuildSettings::LoadCurrent(
      engine::Assets(engine).Resolve(engine::BuildSettings::kAssetPath));
  if (!options.promoBase.empty() &&
      !engine::BuildSettings::Current().RebaseUrls(options.promoBase, kPromoBaseSections)) {
    std::fprintf(stderr, "doodle-guard: --promo-base %s is not an http(s) address\n",
                 options.promoBase.c_str());
    return 2;
  }
  if (!engine.tags().LoadFile(engine::Assets(engine).Resolve("project/tags.json").string())) {
    return 1;
  }
  AddSystems(engine, headless);
  InstallAdNetwork(options, headless);
  if (!LoadFirstScene(engine, options)) {
    return 1;
  }
  if (options.autoplay) {
    return RunAutoplay(engine, *manual, options);
  }
  if (headless) {
    const int frames = options.frames > 0 ? options.frames : kDefaultHeadlessFrames;
    return engine::RunOffscreen(engine, *manual, frames, options.screenshot,
                                PacedScene(options.scene));
  }
  // Headless runs repeat exactly; a player's runs should not.
  engine::Random::InitState(std::random_device{}());
  engine::WindowOptions window = WindowOptionsFor(options);
  window.software = DrawsInSoftware(glProbe);
  return engine::RunWindowed(engine, window, options.frames > 0 ? options.frames : -1,
                             options.screenshot);
}

}  // namespace

int RunGame(const AppOptions& options) {
  engine::Logger::SetPrinting(options.dev);
  if (!options.dataDir.empty()) {
    engine::DataFolder::SetOverride(options.dataDir);
  }
  std::filesystem::path scratch;
  if (options.autoplay && options.dataDir.empty()) {
    scratch = ScratchDataFolder();
    if (scratch.empty()) {
      std::fprintf(stderr, "doodle-guard: cannot make a scratch data folder for autoplay\n");
      return 1;
    }
    engine::DataFolder::SetOverride(scratch);
  }
  const bool headless = options.autoplay || options.headless || !HasDisplay();
  if (!options.headless && !options.autoplay && headless) {
    std::fprintf(stderr, "doodle-guard: no display found; running headless\n");
  }
  // Asked while this process has one thread; answered while the game boots.
  engine::GlDriverProbe glProbe = headless || std::getenv("SDL_RENDER_DRIVER") != nullptr
                                      ? engine::GlDriverProbe()
                                      : engine::GlDriverProbe::Start();
  const int code = Run(options, headless, glProbe);
  if (!scratch.empty()) {
    std::error_code error;
    std::filesystem::remove_all(scratch, error);
  }
  return code;
}

}  // namespace app
