#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/input/input_system.h"
#include "engine/input/touch_script.h"
#include "engine/testing/headless_engine.h"

namespace engine {
class Camera;
class PhysicsWorld;
}  // namespace engine

namespace engine::testing {

class PlayHarness;

/// A scripted touch that a test writes step by step, in world units (through the main
/// camera at the time of each call) or in screen pixels. Each step takes one frame and is
/// scheduled as soon as it is written; a step written after frames have run starts on the
/// next frame.
///   harness.Touch().DownAt({0, 1}).MoveTo({2, 1}, 10).Up();
class TouchGesture {
 public:
  /// Presses at a point on the next free frame.
  TouchGesture& DownAt(Vector2 point);
  /// Moves to a point on the next frame.
  TouchGesture& MoveTo(Vector2 point);
  /// Moves in a straight line over frames, one point a frame, ending on point.
  TouchGesture& MoveTo(Vector2 point, int frames);
  /// Moves through the points, one a frame.
  TouchGesture& MoveThrough(std::initializer_list<Vector2> points);
  TouchGesture& MoveThrough(const std::vector<Vector2>& points);
  /// Keeps the pointer still for frames.
  TouchGesture& Hold(int frames);
  /// Releases where the pointer is, on the next frame.
  TouchGesture& Up();
  /// Ends the touch as cancelled, on the next frame.
  TouchGesture& Cancel();

  /// The InputSystem frame of the last step written so far.
  long long lastFrame() const { return lastFrame_; }

 private:
  friend class PlayHarness;
  TouchGesture(PlayHarness& harness, bool world);
  /// Screen position of a point in the gesture's space; false when it cannot be mapped.
  bool ToScreen(Vector2 point, Vector2& screen) const;
  /// Schedules the script's steps written since the last call.
  TouchGesture& Flush();

  PlayHarness* harness_;
  bool world_;
  TouchScript script_;
  std::size_t flushed_ = 0;
  long long base_ = 0;
  long long lastFrame_ = 0;
};

/// What a PlayHarness builds besides the engine.
struct PlayOptions {
  /// Adds the physics world (after the input system, so physics steps see this frame's input).
  bool physics = true;
  /// Reads the project's tags and layers (project/tags.json under the assets folder).
  bool projectTags = true;
  /// Runs last in the constructor: more systems, settings, a different assets folder.
  std::function<void(Engine&)> setup = nullptr;
};

/// The headless play harness of gameplay tests: an Engine on a manual clock at 60 frames a
/// second with input and physics, scenes and prefabs from the assets folder, scripted
/// touches in world or screen coordinates, and lookups of objects and components.
///   PlayHarness h;
///   ASSERT_TRUE(h.LoadScene("scenes/level.json"));
///   h.Touch().DownAt({-2, 0}).MoveTo({2, 0}, 20).Up();
///   h.RunTouches();
///   EXPECT_TRUE(h.RunUntil([&] { return h.Find("Drawing0") != nullptr; }, 60));
class PlayHarness : public HeadlessEngine {
 public:
  explicit PlayHarness(PlayOptions options = {});
  ~PlayHarness();

  InputSystem& input() { return *input_; }
  /// The physics world, or nullptr when the options left it out.
  PhysicsWorld* physics() { return physics_; }

  // ---- content ----

  /// Loads a scene now: an entry of the build list by name, else a scene file under the
  /// assets folder (added to the build list under its file name). False when it failed;
  /// the reason is in the engine log.
  bool LoadScene(std::string_view nameOrPath);
  /// Adds a scene built in code to the build list (for scene changes in tests).
  void AddScene(std::string name, std::function<void(Engine&)> build);
  /// Instantiates a prefab file under the assets folder; nullptr when it failed.
  GameObject* Spawn(std::string_view prefabPath);
  GameObject* Spawn(std::string_view prefabPath, Vector3 position, float rotation = 0.0f);
  /// Adds an object tagged "MainCamera" with an orthographic camera.
  Camera& AddMainCamera(Vector3 position = {0.0f, 0.0f, -10.0f}, float orthographicSize = 5.0f);

  // ---- touches ----

  /// A gesture in world units, mapped through the main camera.
  TouchGesture Touch() { return TouchGesture(*this, true); }
  /// A gesture in screen pixels (design space, origin bottom left).
  TouchGesture TouchScreen() { return TouchGesture(*this, false); }
  /// Runs frames until every scheduled touch step was delivered, at most maxFrames; the
  /// last frame run is the one that delivered the last step. Returns the frames run.
  int RunTouches(int maxFrames = 3600);
  /// The main camera's screen point of a world point; the point itself without a camera.
  Vector2 WorldToScreen(Vector2 world) const;
  Vector2 ScreenToWorld(Vector2 screen) const;

  // ---- lookups (active objects) ----

  GameObject* Find(std::string_view name) const { return engine().Find(name); }
  GameObject* FindWithTag(std::string_view tag) const { return engine().FindWithTag(tag); }
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const {
    return engine().FindGameObjectsWithTag(tag);
  }
  /// The component T of the active object with this name, or nullptr.
  template <typename T>
  T* Get(std::string_view name) const {
    GameObject* object = Find(name);
    return object != nullptr ? object->GetComponent<T>() : nullptr;
  }
  template <typename T>
  T* FindObjectOfType() const {
    return engine().FindObjectOfType<T>();
  }
  template <typename T>
  std::vector<T*> FindObjectsOfType() const {
    return engine().FindObjectsOfType<T>();
  }

 private:
  InputSystem* input_ = nullptr;
  PhysicsWorld* physics_ = nullptr;
};

}  // namespace engine::testing
