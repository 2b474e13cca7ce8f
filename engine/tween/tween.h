#pragma once

#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_system.h"

namespace engine {

class Transform;

/// A tween started by a Tween function. Copies refer to the same tween; once it has
/// completed or been killed every call does nothing.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(TweenId id) : id_(id) {}

  /// 0 for a handle to nothing.
  TweenId id() const { return id_; }
  /// True until it completes or is killed.
  bool IsActive() const;
  /// Linear unless set.
  TweenHandle& SetEase(Ease ease);
  /// Called once, on the frame it lands on its end value; never when killed.
  TweenHandle& OnComplete(std::function<void()> callback);
  /// Runs on real time, through timeScale 0 (menus shown while the game is paused).
  TweenHandle& SetIgnoreTimeScale(bool ignore = true);
  /// Stops it where it is, without its callback.
  void Kill() const;

 private:
  TweenId id_ = 0;
};

/// Tweens running side by side under one completion callback, called once on the frame the
/// last member completes (after the members' own callbacks). If a member is killed (its
/// object died, or Kill) the group never calls back; the other members run on.
class TweenGroup {
 public:
  TweenGroup() = default;
  explicit TweenGroup(TweenId id) : id_(id) {}

  TweenId id() const { return id_; }
  /// A tween already in a group, or finished, is not added.
  TweenGroup& Add(TweenHandle member);
  TweenGroup& OnComplete(std::function<void()> callback);
  /// True until the group completes or is killed.
  bool IsActive() const;
  /// Kills every member that still runs, without callbacks.
  void Kill() const;

 private:
  TweenId id_ = 0;
};

/// Starts tweens on the running engine's TweenSystem. Durations are seconds of scaled time.
class Tween {
 public:
  /// Moves target to a world position.
  static TweenHandle Move(Transform& target, Vector3 worldPosition, float seconds);
  /// Scales target to a local scale.
  static TweenHandle Scale(Transform& target, Vector3 localScale, float seconds);
  /// Drives an alpha from fromAlpha to toAlpha through setAlpha; ends with owner.
  static TweenHandle Fade(Object& owner, std::function<void(float)> setAlpha, float fromAlpha,
                          float toAlpha, float seconds);
  /// Fades the alpha of anything with a public Color `color` (sprites, images, texts) from
  /// its alpha when the tween begins.
  template <typename Graphic>
  requires std::is_base_of_v<Object, Graphic> && requires(Graphic& g) {
    { g.color } -> std::convertible_to<Color>;
  }
  static TweenHandle Fade(Graphic& graphic, float toAlpha, float seconds);
  /// Drives any float from `from` to `to` through onValue; ends with owner.
  static TweenHandle Value(Object& owner, float from, float to, float seconds,
                           std::function<void(float)> onValue);
  /// A group of the given tweens; more join with Add.
  static TweenGroup Group(std::initializer_list<TweenHandle> members = {});
  /// Kills a tween or group without callbacks; false if it was not running.
  static bool Kill(TweenId id);
  /// Kills every tween whose target is this object; returns how many.
  static int KillAll(const Object& target);
};

// ---- templates ----

namespace detail {

template <typename Graphic>
class ColorAlphaTrack final : public TweenTrack {
 public:
  explicit ColorAlphaTrack(float to) : to_(to) {}
  void Begin(Object& target) override { from_ = static_cast<Graphic&>(target).color.a; }
  void Apply(Object& target, float eased, bool done) override {
    static_cast<Graphic&>(target).color.a = done ? to_ : Lerp(from_, to_, eased);
  }

 private:
  float from_ = 1.0f;
  float to_;
};

}  // namespace detail

template <typename Graphic>
requires std::is_base_of_v<Object, Graphic> && requires(Graphic& g) {
  { g.color } -> std::convertible_to<Color>;
}
TweenHandle Tween::Fade(Graphic& graphic, float toAlpha, float seconds) {
  return TweenHandle(TweenSystem::Current().Add(
      graphic, seconds, std::make_unique<detail::ColorAlphaTrack<Graphic>>(toAlpha)));
}

}  // namespace engine
