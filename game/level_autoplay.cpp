#include "game/level_autoplay.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/input/input_system.h"
#include "engine/input/touch_script.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "game/drawing_manager.h"
#include "game/game_controller.h"
#include "game/game_data_manager.h"
#include "game/game_init.h"
#include "game/level_solution.h"

namespace {

constexpr int kBootScene = 0;
constexpr int kGameScene = 1;
constexpr const char* kGameSceneName = "Level";
// Frames the boot scene may take to hand over once it is told to.
constexpr int kHandOverFrames = 30;
// Finger speed of the reference stroke: a little over the point spacing, like a steady hand.
constexpr float kStepPerFrame = 0.15f;
// Frames after the script ends within which the release must have started play.
constexpr int kReleaseFrames = 10;
// Frames past the clock's length after which a level still in play counts as stuck.
constexpr int kClockMargin = 30;
// Frames an attempt cut short by frameLimit may take to finish its touches before the next.
constexpr int kDrainFrames = 3600;
// Frames (60 a second) after which the physics steps (50 a second) fall on the same point
// of a frame again.
constexpr long long kStepPhaseFrames = 6;

int FramesFor(engine::Vector2 from, engine::Vector2 to) {
  return std::max(1,
                  static_cast<int>(std::ceil(engine::Vector2::Distance(from, to) / kStepPerFrame)));
}

/// The stroke through the points as a touch script in screen pixels.
engine::TouchScript StrokeScript(const engine::Camera& camera,
                                 const std::vector<engine::Vector2>& points) {
  engine::TouchScript script;
  const auto screen = [&](engine::Vector2 p) {
    const engine::Vector3 s = camera.WorldToScreenPoint(engine::Vector3(p.x, p.y, 0.0f));
    return engine::Vector2{s.x, s.y};
  };
  script.DownAt(screen(points.front()));
  for (std::size_t i = 1; i < points.size(); ++i) {
    script.MoveTo(screen(points[i]), FramesFor(points[i - 1], points[i]));
  }
  script.Up();
  return script;
}

LevelSolution* SolutionOf(const GameController& controller) {
  if (!controller.currentLevel) {
    return nullptr;
  }
  return controller.currentLevel->gameObject().GetComponent<LevelSolution>();
}

}  // namespace

LevelAutoplay::LevelAutoplay(engine::Engine& engine, std::function<void()> stepFrame)
    : engine_(engine), stepFrame_(std::move(stepFrame)) {}

int LevelAutoplay::LevelCount(std::string* error) {
  std::string reason;
  if (!Boot(reason)) {
    if (error != nullptr) {
      *error = reason;
    }
    return 0;
  }
  const GameDataManager* data = GameDataManager::instance.Get();
  return data != nullptr && data->levelData ? static_cast<int>(data->levelData->level.size()) : 0;
}

std::vector<engine::Vector2> LevelAutoplay::Jittered(const std::vector<engine::Vector2>& points,
                                                     float jitter, std::uint32_t seed) {
  std::vector<engine::Vector2> moved = points;
  if (jitter <= 0.0f) {
    return moved;
  }
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (engine::Vector2& p : moved) {
    const float angle = unit(generator) * 2.0f * std::numbers::pi_v<float>;
    const float distance = unit(generator) * jitter;
    p.x += std::cos(angle) * distance;
    p.y += std::sin(angle) * distance;
  }
  return moved;
}

LevelAttempt LevelAutoplay::PlaySolution(int levelIndex, float jitter, std::uint32_t seed) {
  LevelAttempt attempt;
  if (!Enter(levelIndex, seed, attempt)) {
    return attempt;
  }
  const LevelSolution* solution = SolutionOf(*GameController::instance);
  const engine::Camera* camera = engine::Camera::main();
  if (solution == nullptr || solution->solution.size() < 2 || camera == nullptr) {
    attempt.error = "the level has no reference stroke (or no camera)";
    return attempt;
  }
  auto* input = engine_.GetSystem<engine::InputSystem>();
  input->Play(StrokeScript(*camera, Jittered(solution->solution, jitter, seed)));
  Watch(attempt);
  return attempt;
}

LevelAttempt LevelAutoplay::PlayBaseline(int levelIndex) {
  LevelAttempt attempt;
  if (!Enter(levelIndex, 0, attempt)) {
    return attempt;
  }
  const LevelSolution* solution = SolutionOf(*GameController::instance);
  const engine::Camera* camera = engine::Camera::main();
  if (solution == nullptr || camera == nullptr) {
    attempt.error = "the level has no baseline (or no camera)";
    return attempt;
  }
  const engine::Vector3 tap = camera->WorldToScreenPoint(
      engine::Vector3(solution->baselineTap.x, solution->baselineTap.y, 0.0f));
  engine::TouchScript script;
  script.DownAt({tap.x, tap.y}).Up();
  engine_.GetSystem<engine::InputSystem>()->Play(script);
  Watch(attempt);
  return attempt;
}

bool LevelAutoplay::Boot(std::string& error) {
  if (booted_ && GameDataManager::instance) {
    return true;
  }
  if (engine_.GetSystem<engine::InputSystem>() == nullptr) {
    error = "the engine has no input system";
    return false;
  }
  if (!engine::Scenes(engine_).LoadSceneNow(kBootScene)) {
    error = "the boot scene did not load";
    return false;
  }
  RunFrame();
  GameInit* init = engine_.FindObjectOfType<GameInit>();
  if (init == nullptr || !GameDataManager::instance) {
    error = "the boot scene has no GameInit or GameDataManager";
    return false;
  }
  // The first level opens the way a player gets there: the boot scene hands over.
  init->LoadNext();
  for (int i = 0;
       i < kHandOverFrames && engine::Scenes(engine_).activeScene().name != kGameSceneName; ++i) {
    RunFrame();
  }
  if (engine::Scenes(engine_).activeScene().name != kGameSceneName) {
    error = "the boot scene did not hand over to the game scene";
    return false;
  }
  booted_ = true;
  return true;
}

bool LevelAutoplay::Enter(int levelIndex, std::uint32_t seed, LevelAttempt& attempt) {
  if (!Boot(attempt.error)) {
    return false;
  }
  // Touches queue behind each other: a stroke left unfinished by frameLimit would otherwise
  // be drawn into this level before its own.
  auto* input = engine_.GetSystem<engine::InputSystem>();
  for (int i = 0; i < kDrainFrames && !input->PointerIdle(); ++i) {
    RunFrame();
  }
  if (firstEnterFrame_ < 0) {
    firstEnterFrame_ = framesRun_;
  }
  while (alignSteps && (framesRun_ - firstEnterFrame_) % kStepPhaseFrames != 0) {
    RunFrame();
  }
  GameDataManager::instance->currentLevel = levelIndex;
  // Before the scene wakes: hives draw their first interval on their first frame.
  engine::Random::InitState(engine::RandomState::kDefaultSeed + seed);
  if (!engine::Scenes(engine_).LoadSceneNow(kGameScene)) {
    attempt.error = "the game scene did not load";
    return false;
  }
  Step(attempt);
  if (!GameController::instance || !DrawingManager::Instance) {
    attempt.error = "the game scene has no GameController or DrawingManager";
    return false;
  }
  if (GameController::instance->levelIndex != levelIndex) {
    attempt.error = "the game scene plays another level";
    return false;
  }
  return true;
}

void LevelAutoplay::RunFrame() {
  stepFrame_();
  ++framesRun_;
}

void LevelAutoplay::Step(LevelAttempt& attempt) {
  RunFrame();
  ++attempt.frames;
}

void LevelAutoplay::Watch(LevelAttempt& attempt) {
  auto* input = engine_.GetSystem<engine::InputSystem>();
  const auto state = [] { return GameController::instance->currentState; };
  int settle = 0;
  const auto limited = [&] { return frameLimit > 0 && attempt.frames >= frameLimit; };
  while (state() == GameController::STATE::DRAWING && !limited()) {
    if (input->PointerIdle() && ++settle > kReleaseFrames) {
      attempt.error = "the release did not start play";
      return;
    }
    Step(attempt);
  }
  for (int played = 0; played <= kClockFrames + kClockMargin && !limited(); ++played) {
    if (state() == GameController::STATE::FINISH || state() == GameController::STATE::GAMEOVER) {
      break;
    }
    Step(attempt);
  }
  const GameController& controller = *GameController::instance;
  attempt.stars = controller.Star();
  if (DrawingManager* drawing = DrawingManager::Instance.Get()) {
    attempt.inkUsed = drawing->CalculatePathDistance();
  }
  switch (controller.currentState) {
    case GameController::STATE::FINISH:
      attempt.won = true;
      break;
    case GameController::STATE::GAMEOVER:
      attempt.won = false;
      break;
    default:
      // Without a HUD nothing runs the clock: surviving its length is the win.
      attempt.won = !controller.uiManager;
      if (controller.uiManager) {
        attempt.error = "the level clock never ran out";
      }
      break;
  }
}
