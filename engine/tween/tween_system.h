#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"

namespace engine {

using TweenId = std::uint64_t;

/// What one tween animates on its target.
class TweenTrack {
 public:
  virtual ~TweenTrack() = default;
  /// Runs on the tween's first step, to read start values as they are then.
  virtual void Begin(Object& /*target*/) {}
  /// Sets the value for eased progress; done is true on the last step, which must land
  /// exactly on the end value.
  virtual void Apply(Object& target, float eased, bool done) = 0;
};

/// Runs every tween of the engine, once a frame after Update, on scaled time (timeScale 0
/// holds them) unless a tween ignores the time scale. A tween started during frame N takes
/// its first step on frame N+1, so one of d seconds completes ceil(d * fps) frames after
/// the frame that started it, exactly on its end value. Each tween holds a Ref to its
/// target and ends silently, without callbacks, once the target is destroyed or about to be.
/// The host adds it; the Tween functions add one on first use when it did not.
class TweenSystem final : public EngineSystem {
 public:
  TweenSystem();
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  /// The running engine's tween system, added if it has none.
  static TweenSystem& Current();
  /// The running engine's tween system, or nullptr (no engine, or no tween yet).
  static TweenSystem* Find();

  void OnUpdate() override;

  /// Starts a tween of seconds on target; returns its id (never 0).
  TweenId Add(Object& target, float seconds, std::unique_ptr<TweenTrack> track);
  /// Starts an empty group; members join with AddToGroup.
  TweenId AddGroup();
  void AddToGroup(TweenId group, TweenId member);

  void SetEase(TweenId tween, Ease ease);
  void SetIgnoreTimeScale(TweenId tween, bool ignore);
  /// Sets the callback of a tween or a group.
  void SetOnComplete(TweenId id, std::function<void()> callback);
  /// True while the tween or group has neither completed nor been killed.
  bool IsActive(TweenId id) const;
  /// Ends a tween or group (a group with its members) without callbacks; false if none was running.
  bool Kill(TweenId id);
  /// Kills every tween on target; returns how many.
  int KillAll(const Object& target);
  /// Tweens and groups still running.
  int activeCount() const;

 private:
  struct Entry;
  struct Group;

  Entry* FindTween(TweenId id) const;
  Group* FindGroup(TweenId id) const;
  void Step(Entry& tween, std::vector<std::function<void()>>& completions);
  void EndTween(Entry& tween, bool completed, std::vector<std::function<void()>>& completions);
  void Sweep();

  std::vector<std::unique_ptr<Entry>> tweens_;  // in start order, which is the callback order
  std::vector<std::unique_ptr<Group>> groups_;
  TweenId nextId_ = 1;
};

}  // namespace engine
