#include "engine/testing/play_harness.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/scene/prefab.h"
#include "engine/scene/scene_manager.h"

namespace engine::testing {
namespace {

constexpr const char* kProjectTags = "project/tags.json";

// A world gesture without a camera is a broken test, so it is said out loud, not only logged.
void ReportNoCamera() {
  constexpr const char* kMessage = "PlayHarness: a world touch needs a camera tagged MainCamera";
  LogError(kMessage);
  std::fprintf(stderr, "%s\n", kMessage);
}

}  // namespace

// ---- gesture ----

TouchGesture::TouchGesture(PlayHarness& harness, bool world)
    : harness_(&harness), world_(world), base_(harness.input().NextFreeFrame()) {}

// Screen gestures pass the point through unchanged; world gestures use the camera as it stands
// now, so later camera movement does not alter steps already written.
bool TouchGesture::ToScreen(Vector2 point, Vector2& screen) const {
  if (!world_) {
    screen = point;
    return true;
  }
  const Camera* camera = Camera::main();
  if (camera == nullptr) {
    ReportNoCamera();
    return false;
  }
  screen = camera->WorldToScreenPoint(point);
  return true;
}

TouchGesture& TouchGesture::Flush() {
  InputSystem& input = harness_->input();
  const auto& steps = script_.steps();
  for (; flushed_ < steps.size(); ++flushed_) {
    const TouchScript::Step& step = steps[flushed_];
    // Frames ran since the gesture was written: the rest of it shifts to start now.
    if (base_ + step.frame <= input.frame()) {
      // Moving base_ rather than the single step keeps the spacing of later steps. With base_ 10,
      // a step at frame 3 would land on 13; if the input is already at frame 20, base_ becomes 18,
      // this step lands on 21 and one at frame 4 on 22.
      base_ = input.frame() + 1 - step.frame;
    }
    lastFrame_ = base_ + step.frame;
    input.Schedule(lastFrame_, step.event);
  }
  return *this;
}

TouchGesture& TouchGesture::DownAt(Vector2 point) {
  Vector2 screen;
  // A point that cannot be mapped adds no step, and the chain goes on without it.
  if (ToScreen(point, screen)) {
    script_.DownAt(screen);
  }
  return Flush();
}

TouchGesture& TouchGesture::MoveTo(Vector2 point) {
  Vector2 screen;
  if (ToScreen(point, screen)) {
    script_.MoveTo(screen);
  }
  return Flush();
}

TouchGesture& TouchGesture::MoveTo(Vector2 point, int frames) {
  Vector2 screen;
  if (ToScreen(point, screen)) {
    // The end point alone is mapped; the points between are left to the script, in screen space.
    script_.MoveTo(screen, frames);
  }
  return Flush();
}

TouchGesture& TouchGesture::MoveThrough(std::initializer_list<Vector2> points) {
  for (Vector2 p : points) {
    MoveTo(p);
  }
  return *this;
}

TouchGesture& TouchGesture::MoveThrough(const std::vector<Vector2>& points) {
  for (Vector2 p : points) {
    MoveTo(p);
  }
  return *this;
}

TouchGesture& TouchGesture::Hold(int frames) {
  // Nothing is flushed here; the pause takes effect through the frame numbers of the steps that
  // follow.
  script_.Hold(frames);
  return *this;
}

TouchGesture& TouchGesture::Up() {
  script_.Up();
  return Flush();
}

TouchGesture& TouchGesture::Cancel() {
  script_.Cancel();
  return Flush();
}

// ---- harness ----

PlayHarness::PlayHarness(PlayOptions options) {
  input_ = &engine().AddSystem<InputSystem>();
  if (options.physics) {
    physics_ = &engine().AddSystem<PhysicsWorld>();
  }
  if (options.projectTags && std::filesystem::exists(Assets(engine()).Resolve(kProjectTags))) {
    engine().tags().LoadFile(Assets(engine()).Resolve(kProjectTags).string());
  }
  if (options.setup) {
    options.setup(engine());
  }
}

PlayHarness::~PlayHarness() = default;

bool PlayHarness::LoadScene(std::string_view nameOrPath) {
  SceneManager& scenes = Scenes(engine());
  int index = scenes.BuildIndexOf(nameOrPath);
  if (index < 0) {
    const std::string name = std::filesystem::path(nameOrPath).stem().string();
    index = scenes.BuildIndexOf(name);
    if (index < 0) {
      scenes.AddToBuild({name, std::string(nameOrPath), {}});
      index = scenes.sceneCountInBuildSettings() - 1;
    }
  }
  return scenes.LoadSceneNow(index);
}

void PlayHarness::AddScene(std::string name, std::function<void(Engine&)> build) {
  Scenes(engine()).AddToBuild({std::move(name), {}, std::move(build)});
}

GameObject* PlayHarness::Spawn(std::string_view prefabPath) {
  const std::shared_ptr<Prefab> prefab = Assets(engine()).Load<Prefab>(prefabPath);
  return prefab ? Instantiate(*prefab) : nullptr;
}

GameObject* PlayHarness::Spawn(std::string_view prefabPath, Vector3 position, float rotation) {
  const std::shared_ptr<Prefab> prefab = Assets(engine()).Load<Prefab>(prefabPath);
  return prefab ? Instantiate(*prefab, position, rotation) : nullptr;
}

Camera& PlayHarness::AddMainCamera(Vector3 position, float orthographicSize) {
  GameObject& object = engine().CreateGameObject("Main Camera");
  // World gestures look the camera up through Camera::main(), which needs this tag.
  object.SetTag("MainCamera");
  object.transform().SetPosition(position);
  Camera& camera = object.AddComponent<Camera>();
  camera.orthographicSize = orthographicSize;
  return camera;
}

int PlayHarness::RunTouches(int maxFrames) {
  int frames = 0;
  // Idleness is tested before each frame, so with nothing scheduled this returns 0. A result equal
  // to maxFrames can mean that touches are still pending.
  while (!input_->PointerIdle() && frames < maxFrames) {
    RunFrames(1);
    ++frames;
  }
  return frames;
}

Vector2 PlayHarness::WorldToScreen(Vector2 world) const {
  const Camera* camera = Camera::main();
  // Unlike a world gesture, a missing camera is not reported here.
  return camera != nullptr ? Vector2(camera->WorldToScreenPoint(world)) : world;
}

Vector2 PlayHarness::ScreenToWorld(Vector2 screen) const {
  const Camera* camera = Camera::main();
  return camera != nullptr ? Vector2(camera->ScreenToWorldPoint(screen)) : screen;
}

}  // namespace engine::testing
