#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine {
class Collider2D;
}

namespace Assets::Scripts::Common {

/// A date and time on the device's local wall clock (its current time zone). One read from
/// a time stamp also keeps the zone's offset from UTC then: the wall clock alone cannot tell
/// the two 01:30s apart of a night the clocks go back.
struct LocalDateTime {
  std::chrono::local_time<std::chrono::system_clock::duration> clock;
  /// Local time minus UTC when this was read; unknown for a date made by hand.
  std::optional<std::chrono::seconds> utcOffset;
};

/// Shared scene, time-stamp, camera and arithmetic utilities. Unix time stamps are whole
/// seconds since 1970-01-01 00:00 UTC; the local epoch is that instant on the local clock.
class CommonTools {
 public:
  // ---- scene ----

  /// The first root object of the active scene, in root order, named exactly name; objects
  /// kept across scene loads are in no scene. nullptr if there is none.
  static engine::GameObject* FindSceneRoot(std::string_view name);

  // ---- time stamps ----

  /// Whole seconds from the local epoch to time, the fraction cut toward zero: the Unix time
  /// stamp of that local date and time, daylight saving included. Of a wall time the zone
  /// shows twice, the one its offset names; the zone rules choose for a date made by hand.
  static std::int64_t ConvertTimeStamp(LocalDateTime time);
  /// ConvertTimeStamp of the local epoch: 0.
  static std::int64_t DefaultTimeStamp();
  /// The local date and time of a Unix time stamp (the local epoch plus stamp seconds).
  static LocalDateTime ConvertDateTime(std::int64_t stamp);
  /// The local epoch.
  static LocalDateTime DefaultDateTime();
  /// True when both have the same year, month and day on the wall clock.
  static bool IsSameDay(LocalDateTime l, LocalDateTime r);
  /// The current local date and time.
  static LocalDateTime Now();

  // ---- arithmetic ----

  /// max if val > max, else min if val < min, else val.
  static int Clamp(int val, int min, int max);
  /// outMin at or below inMin, outMax at or above inMax, linear in between.
  static float Remap(float inval, float inMin, float inMax, float outMin, float outMax);
  /// The clamped linear map sending inLeft to outLeft and inRight to outRight, for either
  /// order of each pair. Equal input ends give outLeft up to them and outRight past them.
  static float LinearRemap(float inval, float inLeft, float inRight, float outLeft, float outRight);

  // ---- transforms ----

  /// Adds delta to the world y of tran.
  static void MoveUp(engine::Transform& tran, float delta);
  /// Makes trans vanish now (moved under a new "_Destory" object, world pose kept, and
  /// deactivated) and be gone by the next frame.
  static void QuickDestroy(engine::Transform& trans);
  /// QuickDestroy of pos's child named name, if there is one.
  static void QuickDestroy(engine::Transform& pos, std::string_view name);
  /// Moves every child of container under a new inactive "_Destory" object that goes at
  /// the end of the frame: container has no children from this call on.
  static void StableClearContainerGo(engine::Transform& container);
  /// Same as StableClearContainerGo.
  static void ClearContainerGo(engine::Transform& container);
  /// The direct children, in order.
  static std::vector<engine::Transform*> GetAllChildren(const engine::Transform& container);
  /// Deactivates every direct child.
  static void ChildrenUnactive(engine::Transform& trans);

  // ---- main camera (the camera tagged "MainCamera"; without one: error log, zero) ----

  /// The main camera's screen point (design pixels) of a world position.
  static engine::Vector3 GetScreenPosition(engine::Vector3 position);
  static engine::Vector3 ScreenPosition(engine::Vector3 worldPos);
  /// The main camera's world point of a screen point.
  static engine::Vector3 CamWorldPosition(engine::Vector3 screenPos);
  /// The same with the screen point's z replaced by z.
  static engine::Vector3 CamWorldPosition(engine::Vector3 screenPos, float z);
  /// Every collider under the pointer: the world is flat, so the main camera's ray through
  /// the pointer hits exactly the colliders containing the pointer's world point.
  static std::vector<engine::Collider2D*> MainCamRayHit();
  /// Whether one of those colliders is on the object tar.
  static bool MainCamHitTar(const engine::GameObject& tar);
};

}  // namespace Assets::Scripts::Common
