/*
 * Converts between Unix seconds and local wall clocks, does small range arithmetic, and works on
 * scene transforms and the main camera. ToLocal serves the conversions to local time and
 * ConvertTimeStamp the way back, with the C library's zone rules deciding the offset. The removal
 * helpers move objects under a throwaway holder and destroy that, so the old parent loses them at
 * once. The camera helpers look the camera up on each call and fall back to a zero vector or an
 * empty list.
 */
#include "common/common_tools.h"

#include <cerrno>
#include <ctime>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/camera.h"

namespace Assets::Scripts::Common {
namespace {

using namespace std::chrono;
using engine::Vector3;

// Spelling kept: scene code and tests look for objects by this name.
constexpr const char* kDestroyHolderName = "_Destory";

// The local wall clock of a Unix second plus a sub-second part; the epoch on failure.
LocalDateTime ToLocal(std::int64_t stamp, system_clock::duration fraction) {
  tzset();  // the device's zone may have changed since the last call
  const std::time_t t = static_cast<std::time_t>(stamp);
  std::tm fields{};
  if (localtime_r(&t, &fields) == nullptr) {
    engine::LogError("ConvertDateTime: time stamp {} is out of range", stamp);
    // Falls back to second 0 without the fraction; the test for 0 stops the recursion if that
    // fails too.
    return stamp == 0 ? LocalDateTime{} : ToLocal(0, {});
  }
  // tm_year counts from 1900 and tm_mon from 0, so 124, 0 and 15 give 15 January 2024.
  const local_days day{year{fields.tm_year + 1900} / (fields.tm_mon + 1) / fields.tm_mday};
  // The offset travels with the clock because a wall time occurs twice when clocks go back, and
  // only the offset tells ConvertTimeStamp which second was meant.
  return {LocalDateTime{}.clock + day.time_since_epoch() + hours{fields.tm_hour} +
              minutes{fields.tm_min} + seconds{fields.tm_sec} + fraction,
          seconds{fields.tm_gmtoff}};
}

// The broken-down wall clock of a local time, to the whole second.
std::tm Fields(local_seconds clock) {
  // Rounds down rather than towards zero, so times before 1970 work: -1 s gives day -1 and a
  // remainder of 86399 s, which is 23:59:59 on 31 December 1969.
  const local_days day = floor<days>(clock);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{clock - day};
  std::tm fields{};
  fields.tm_year = static_cast<int>(date.year()) - 1900;
  fields.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
  fields.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
  fields.tm_hour = static_cast<int>(time.hours().count());
  fields.tm_min = static_cast<int>(time.minutes().count());
  fields.tm_sec = static_cast<int>(time.seconds().count());
  return fields;
}

// The Unix second of a wall clock read under offset, when the zone really shows that wall
// clock at that second (an offset kept from before a change of rules, or from arithmetic
// across a transition, does not count).
std::optional<std::time_t> SecondUnderOffset(local_seconds clock, seconds offset) {
  // Local time is UTC plus offset, so a clock reading 3600 s under an offset of 3600 s gives
  // second 0.
  const std::time_t candidate =
      static_cast<std::time_t>((clock.time_since_epoch() - offset).count());
  std::tm shown{};
  if (localtime_r(&candidate, &shown) == nullptr || shown.tm_gmtoff != offset.count()) {
    return std::nullopt;
  }
  // Compared field by field, since Fields leaves the weekday, day of year and zone members at
  // zero.
  const std::tm wanted = Fields(clock);
  const bool same = shown.tm_year == wanted.tm_year && shown.tm_mon == wanted.tm_mon &&
                    shown.tm_mday == wanted.tm_mday && shown.tm_hour == wanted.tm_hour &&
                    shown.tm_min == wanted.tm_min && shown.tm_sec == wanted.tm_sec;
  return same ? std::optional(candidate) : std::nullopt;
}

// Logs under the caller's name and returns null when there is no camera, so callers must check the
// result.
engine::Camera* MainCamera(const char* caller) {
  engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) {
    engine::LogError("{}: there is no camera tagged MainCamera", caller);
  }
  return camera;
}

// Makes a new holder on each call; the caller has to destroy it.
engine::GameObject& NewDestroyHolder() {
  return engine::GameObject::Create(kDestroyHolderName);
}

}  // namespace

// ---- scene ----

engine::GameObject* CommonTools::FindSceneRoot(std::string_view name) {
  // Returns the first match among the roots; a child with this name is not found, and inactive
  // roots are not filtered out.
  for (engine::GameObject* root : engine::Engine::Current().roots()) {
    if (!root->IsDestroyed() && !root->keptAcrossLoads() && root->name() == name) {
      return root;
    }
  }
  return nullptr;
}

// ---- time stamps ----

std::int64_t CommonTools::ConvertTimeStamp(LocalDateTime time) {
  // localtime_r need not reread the zone, so it is refreshed before either route below.
  tzset();
  const local_seconds whole = floor<seconds>(time.clock);
  std::optional<std::time_t> second =
      time.utcOffset ? SecondUnderOffset(whole, *time.utcOffset) : std::nullopt;
  if (!second) {
    // Reached when the time has no offset or the zone does not confirm it; the zone rules then
    // choose the second.
    std::tm fields = Fields(whole);
    fields.tm_isdst = -1;  // let the zone rules say whether daylight saving applies
    // -1 is also the valid stamp for one second before the epoch, so only errno, cleared
    // beforehand, marks a failure.
    errno = 0;
    const std::time_t made = mktime(&fields);
    if (made == static_cast<std::time_t>(-1) && errno != 0) {
      engine::LogError("ConvertTimeStamp: the date is out of range");
      return 0;
    }
    second = made;
  }
  // The second counts down to the one below; a negative stamp with a fraction truncates up.
  const bool fraction = time.clock != whole;
  // In UTC, 1.5 s before the epoch floors to -2 and is raised to -1, while 1.5 s after it stays 1.
  return static_cast<std::int64_t>(*second) + (*second < 0 && fraction ? 1 : 0);
}

std::int64_t CommonTools::DefaultTimeStamp() {
  return ConvertTimeStamp(DefaultDateTime());
}

LocalDateTime CommonTools::ConvertDateTime(std::int64_t stamp) {
  return ToLocal(stamp, {});
}

LocalDateTime CommonTools::DefaultDateTime() {
  return ToLocal(0, {});
}

// Compares the dates shown on the two clocks and ignores their offsets; 23:59 and 00:01 are
// different days though two minutes apart.
bool CommonTools::IsSameDay(LocalDateTime l, LocalDateTime r) {
  return floor<days>(l.clock) == floor<days>(r.clock);
}

LocalDateTime CommonTools::Now() {
  const auto now = system_clock::now();
  // ToLocal takes whole seconds, so the remainder is split off here and added back to the clock
  // there.
  const auto whole = floor<seconds>(now);
  return ToLocal(whole.time_since_epoch().count(), now - whole);
}

// ---- arithmetic ----

int CommonTools::Clamp(int val, int min, int max) {
  if (val > max) {
    return max;
  }
  if (val < min) {
    return min;
  }
  return val;
}

// Expects inMin below inMax; LinearRemap also takes a descending input range. Values outside give
// the nearer output end, and 5 in 0..10 mapped to 100..200 gives 150. The early returns also keep
// equal bounds away from the division.
float CommonTools::Remap(float inval, float inMin, float inMax, float outMin, float outMax) {
  if (inval <= inMin) {
    return outMin;
  }
  if (inval >= inMax) {
    return outMax;
  }
  return outMin + (outMax - outMin) * ((inval - inMin) / (inMax - inMin));
}

float CommonTools::LinearRemap(float inval, float inLeft, float inRight, float outLeft,
                               float outRight) {
  if (inLeft == inRight) {
    return inval <= inLeft ? outLeft : outRight;  // no slope to follow: a step
  }
  // Works in either direction: 8 in 10..0 gives -2 / -10 = 0.2, which is 20 on an output of
  // 0..100.
  const float t = engine::Clamp01((inval - inLeft) / (inRight - inLeft));
  return outLeft + (outRight - outLeft) * t;
}

// ---- transforms ----

void CommonTools::MoveUp(engine::Transform& tran, float delta) {
  Vector3 p = tran.position();
  p.y += delta;
  tran.SetPosition(p);
}

// Re-parenting comes first, so code that walks the old parent afterwards no longer meets this
// object. It goes with the holder, so callers should not keep using the transform.
void CommonTools::QuickDestroy(engine::Transform& trans) {
  engine::GameObject& holder = NewDestroyHolder();
  trans.SetParent(&holder.transform(), true);
  trans.gameObject().SetActive(false);
  engine::Destroy(holder);
}

// Does nothing when the name is not found, and removes a single child even if several share it.
void CommonTools::QuickDestroy(engine::Transform& pos, std::string_view name) {
  if (engine::Transform* child = pos.Find(name)) {
    QuickDestroy(*child);
  }
}

void CommonTools::StableClearContainerGo(engine::Transform& container) {
  engine::GameObject& holder = NewDestroyHolder();
  // Deactivated before the children arrive, so their own active flags need not be set one by one.
  holder.SetActive(false);
  // A copy: re-parenting edits the list being walked.
  const std::vector<engine::Transform*> children = container.children();
  for (engine::Transform* child : children) {
    child->SetParent(&holder.transform(), true);
  }
  engine::Destroy(holder);
}

void CommonTools::ClearContainerGo(engine::Transform& container) {
  StableClearContainerGo(container);
}

// Returns a separate list of the direct children, so a caller may re-parent them while walking it.
std::vector<engine::Transform*> CommonTools::GetAllChildren(const engine::Transform& container) {
  return container.children();
}

void CommonTools::ChildrenUnactive(engine::Transform& trans) {
  // Walks a copy, so the loop holds even if deactivating a child changes the list.
  const std::vector<engine::Transform*> children = trans.children();
  for (engine::Transform* child : children) {
    child->gameObject().SetActive(false);
  }
}

// ---- main camera ----

Vector3 CommonTools::GetScreenPosition(Vector3 position) {
  return ScreenPosition(position);
}

Vector3 CommonTools::ScreenPosition(Vector3 worldPos) {
  const engine::Camera* camera = MainCamera("ScreenPosition");
  // The zero vector can also be a real result, so only the log tells a missing camera apart.
  return camera != nullptr ? camera->WorldToScreenPoint(worldPos) : Vector3{};
}

Vector3 CommonTools::CamWorldPosition(Vector3 screenPos) {
  const engine::Camera* camera = MainCamera("CamWorldPosition");
  return camera != nullptr ? camera->ScreenToWorldPoint(screenPos) : Vector3{};
}

Vector3 CommonTools::CamWorldPosition(Vector3 screenPos, float z) {
  // Replaces whatever z the caller's point had; the parameter is a copy, so the caller's own
  // vector is unchanged.
  screenPos.z = z;
  return CamWorldPosition(screenPos);
}

std::vector<engine::Collider2D*> CommonTools::MainCamRayHit() {
  const engine::Camera* camera = MainCamera("MainCamRayHit");
  if (camera == nullptr) {
    return {};
  }
  // Tests the single world point under the mouse and returns the colliders overlapping it, rather
  // than casting a ray.
  return engine::Physics2D::OverlapPointAll(
      camera->ScreenToWorldPoint(engine::Input::mousePosition()));
}

bool CommonTools::MainCamHitTar(const engine::GameObject& tar) {
  for (const engine::Collider2D* hit : MainCamRayHit()) {
    // Matches by identity, so a collider on a child of tar does not count. Without a camera the
    // list is empty and the answer is false.
    if (&hit->gameObject() == &tar) {
      return true;
    }
  }
  return false;
}

}  // namespace Assets::Scripts::Common
