/*
 * Plays timed animations by stepping a list of records once per OnUpdate. Add and AddGroup append
 * records, the setters find them by id, and each step hands eased progress to the record's track.
 * Ending a tween or group only marks it; Sweep erases the marked ones as the last act of the
 * update, so records stay in place while loops and callbacks run. Completion callbacks are
 * gathered during stepping and called afterwards, those of tweens ahead of those of groups.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// Frame times are floats; summed they may fall a hair short of the duration.
constexpr double kEndSlack = 1e-6;

// Destroy takes effect at the end of the frame; a tween stops as soon as it is asked for.
bool Doomed(const Object& target) {
  if (target.IsDestroyRequested() || target.IsDestroyed()) {
    return true;
  }
  // A component is also doomed when destruction was requested for its game object rather than for
  // the component itself.
  const auto* component = dynamic_cast<const Component*>(&target);
  return component != nullptr && component->gameObject().IsDestroyRequested();
}

}  // namespace

// Each entry lives behind its own unique_ptr, so the reference Step holds stays valid when a track
// starts another tween and tweens_ has to grow.
struct TweenSystem::Entry {
  TweenId id = 0;
  Ref<Object> target;
  std::unique_ptr<TweenTrack> track;
  double duration = 0.0;
  double elapsed = 0.0;
  Ease ease = Ease::Linear;
  bool ignoreTimeScale = false;
  bool begun = false;
  bool ended = false;
  long long startFrame = 0;
  // 0 means no group; ids start at 1, so the two cannot clash.
  TweenId group = 0;
  std::function<void()> onComplete;
};

struct TweenSystem::Group {
  TweenId id = 0;
  int running = 0;      // members not yet ended
  bool broken = false;  // a member was killed: the group never completes
  bool ended = false;
  long long startFrame = 0;
  std::function<void()> onComplete;
};

TweenSystem::TweenSystem() = default;

TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::Current() {
  Engine& engine = Engine::Current();
  if (TweenSystem* system = engine.GetSystem<TweenSystem>()) {
    return *system;
  }
  return engine.AddSystem<TweenSystem>();
}

TweenSystem* TweenSystem::Find() {
  return Engine::HasCurrent() ? Engine::Current().GetSystem<TweenSystem>() : nullptr;
}

TweenId TweenSystem::Add(Object& target, float seconds, std::unique_ptr<TweenTrack> track) {
  auto tween = std::make_unique<Entry>();
  // Tweens and groups draw from one counter, so an id names one or the other, and Kill, IsActive
  // and SetOnComplete can accept either kind.
  tween->id = nextId_++;
  tween->target = &target;
  tween->track = std::move(track);
  // A negative length becomes 0, which Step finishes on the tween's first step.
  tween->duration = std::max(0.0f, seconds);
  tween->startFrame = Time::frameCount();
  const TweenId id = tween->id;
  tweens_.push_back(std::move(tween));
  return id;
}

TweenId TweenSystem::AddGroup() {
  auto group = std::make_unique<Group>();
  group->id = nextId_++;
  group->startFrame = Time::frameCount();
  const TweenId id = group->id;
  groups_.push_back(std::move(group));
  return id;
}

void TweenSystem::AddToGroup(TweenId groupId, TweenId member) {
  Group* group = FindGroup(groupId);
  Entry* tween = FindTween(member);
  if (group == nullptr || tween == nullptr) {
    return;  // a finished tween adds nothing left to wait for
  }
  // An entry has room for one group id. Overwriting it would leave the first group's running count
  // above 0 for good, and that group would not complete.
  if (tween->group != 0) {
    LogWarning("tween {} already belongs to group {}; not added to group {}", member, tween->group,
               groupId);
    return;
  }
  tween->group = groupId;
  ++group->running;
}

void TweenSystem::SetEase(TweenId id, Ease ease) {
  if (Entry* tween = FindTween(id)) {
    tween->ease = ease;
  }
}

void TweenSystem::SetIgnoreTimeScale(TweenId id, bool ignore) {
  if (Entry* tween = FindTween(id)) {
    tween->ignoreTimeScale = ignore;
  }
}

void TweenSystem::SetOnComplete(TweenId id, std::function<void()> callback) {
  if (Entry* tween = FindTween(id)) {
    tween->onComplete = std::move(callback);
  } else if (Group* group = FindGroup(id)) {
    group->onComplete = std::move(callback);
  }
}

bool TweenSystem::IsActive(TweenId id) const {
  return FindTween(id) != nullptr || FindGroup(id) != nullptr;
}

bool TweenSystem::Kill(TweenId id) {
  std::vector<std::function<void()>> none;
  if (Entry* tween = FindTween(id)) {
    EndTween(*tween, false, none);
    return true;
  }
  Group* group = FindGroup(id);
  if (group == nullptr) {
    return false;
  }
  group->broken = true;
  group->ended = true;
  // The group is already marked ended here, so EndTween skips its counters while the members are
  // stopped.
  for (const auto& member : tweens_) {
    if (!member->ended && member->group == id) {
      EndTween(*member, false, none);
    }
  }
  return true;
}

int TweenSystem::KillAll(const Object& target) {
  std::vector<std::function<void()>> none;
  int killed = 0;
  for (const auto& tween : tweens_) {
    if (!tween->ended && tween->target.Get() == &target) {
      EndTween(*tween, false, none);
      ++killed;
    }
  }
  return killed;
}

int TweenSystem::activeCount() const {
  const auto running = [](const auto& item) { return !item->ended; };
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), running) +
                          std::count_if(groups_.begin(), groups_.end(), running));
}

void TweenSystem::OnUpdate() {
  if (tweens_.empty() && groups_.empty()) {
    return;
  }
  const long long frame = Time::frameCount();
  std::vector<std::function<void()>> completions;
  // Tweens started by callbacks below join the list and take their first step next frame.
  const std::size_t count = tweens_.size();
  // Goes by index because a track may start a tween from Begin or Apply, and the push_back would
  // invalidate iterators.
  for (std::size_t i = 0; i < count; ++i) {
    Entry& tween = *tweens_[i];
    if (!tween.ended && tween.startFrame != frame) {
      Step(tween, completions);
    }
  }
  for (const auto& group : groups_) {
    // A group sits out the frame it was started in. One that is still empty on a later update
    // completes there, callback included.
    if (group->ended || group->running > 0 || group->startFrame == frame) {
      continue;
    }
    group->ended = true;
    // A broken group also gets this far once its remaining members have ended, and is then dropped
    // silently.
    if (!group->broken && group->onComplete) {
      completions.push_back(std::move(group->onComplete));
    }
  }
  // Callbacks run once every tween of the frame has moved, so they see a settled scene.
  for (const auto& callback : completions) {
    callback();
  }
  Sweep();
}

// ---- helpers ----

TweenSystem::Entry* TweenSystem::FindTween(TweenId id) const {
  for (const auto& tween : tweens_) {
    if (tween->id == id) {
      // An ended record lingers until Sweep. Hiding it here makes late calls by id do nothing,
      // even from a completion callback of the same frame.
      return tween->ended ? nullptr : tween.get();
    }
  }
  return nullptr;
}

TweenSystem::Group* TweenSystem::FindGroup(TweenId id) const {
  for (const auto& group : groups_) {
    if (group->id == id) {
      return group->ended ? nullptr : group.get();
    }
  }
  return nullptr;
}

void TweenSystem::Step(Entry& tween, std::vector<std::function<void()>>& completions) {
  Object* target = tween.target.Get();
  if (target == nullptr || Doomed(*target)) {
    EndTween(tween, false, completions);
    return;
  }
  const float delta = tween.ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  // Only a tween that has begun is held. The first step runs even with a delta of 0, so start
  // values get read and a zero-length tween completes while time stands still.
  if (tween.begun && delta <= 0.0f) {
    return;  // held by timeScale 0: nothing changes
  }
  if (!tween.begun) {
    tween.track->Begin(*target);
    tween.begun = true;
  }
  tween.elapsed += delta;
  // With a duration of 0.5 and 0.2 elapsed, t is 0.4. A duration of 0 is done at once, so the
  // division below never sees a zero divisor.
  const bool done = tween.elapsed + kEndSlack >= tween.duration;
  const float t = done ? 1.0f : static_cast<float>(tween.elapsed / tween.duration);
  tween.track->Apply(*target, Evaluate(tween.ease, t), done);
  if (done) {
    EndTween(tween, true, completions);
  }
}

// Completion, a kill and a lost target all end a tween here. The callback is queued rather than
// called, because the caller may still be walking tweens_. The tween's group loses one running
// member, and any ending but completion marks it broken.
void TweenSystem::EndTween(Entry& tween, bool completed,
                           std::vector<std::function<void()>>& completions) {
  tween.ended = true;
  if (completed && tween.onComplete) {
    completions.push_back(std::move(tween.onComplete));
  }
  if (tween.group == 0) {
    return;
  }
  for (const auto& group : groups_) {
    if (group->id == tween.group && !group->ended) {
      --group->running;
      group->broken = group->broken || !completed;
    }
  }
}

void TweenSystem::Sweep() {
  const auto ended = [](const auto& item) { return item->ended; };
  // remove_if keeps the survivors in their order, which the callback order depends on.
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), ended), tweens_.end());
  groups_.erase(std::remove_if(groups_.begin(), groups_.end(), ended), groups_.end());
}

}  // namespace engine
