/*
 * Builds tweens from small track objects and hands them to the TweenSystem, which keeps them under
 * an id. A track turns eased progress into a position, a scale or a callback value. Handles and
 * groups hold that id and look the system up on each call, so their calls do nothing once no
 * system exists. Creating a tween goes through Current() instead, whose result is used without a
 * null check.
 */
#include "engine/tween/tween.h"

#include <utility>

#include "engine/core/transform.h"

namespace engine {
namespace {

// Begin reads the start from the target, so the move starts from where the object is at that
// moment, not where it was when the tween was made. The casts rely on Tween::Move passing a
// Transform as target.
class MoveTrack final : public TweenTrack {
 public:
  explicit MoveTrack(Vector3 to) : to_(to) {}
  void Begin(Object& target) override { from_ = static_cast<Transform&>(target).position(); }
  void Apply(Object& target, float eased, bool done) override {
    // The last step sets the exact goal, so neither rounding nor the easing curve can leave the
    // target slightly off.
    static_cast<Transform&>(target).SetPosition(done ? to_ : Vector3::Lerp(from_, to_, eased));
  }

 private:
  Vector3 from_;
  Vector3 to_;
};

// Works as MoveTrack does, but on the local scale, so a parent's scale stays out of it.
class ScaleTrack final : public TweenTrack {
 public:
  explicit ScaleTrack(Vector3 to) : to_(to) {}
  void Begin(Object& target) override { from_ = static_cast<Transform&>(target).localScale(); }
  void Apply(Object& target, float eased, bool done) override {
    static_cast<Transform&>(target).SetLocalScale(done ? to_ : Vector3::Lerp(from_, to_, eased));
  }

 private:
  Vector3 from_;
  Vector3 to_;
};

// Needs no Begin because both ends are given up front. The target is not touched; values go to the
// callback, and an empty callback is skipped.
class ValueTrack final : public TweenTrack {
 public:
  ValueTrack(float from, float to, std::function<void(float)> onValue)
      : from_(from), to_(to), onValue_(std::move(onValue)) {}
  void Apply(Object& /*target*/, float eased, bool done) override {
    if (onValue_) {
      onValue_(done ? to_ : Lerp(from_, to_, eased));
    }
  }

 private:
  float from_;
  float to_;
  std::function<void(float)> onValue_;
};

}  // namespace

// ---- TweenHandle ----

bool TweenHandle::IsActive() const {
  const TweenSystem* system = TweenSystem::Find();
  return system != nullptr && system->IsActive(id_);
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  // The handle is returned even when there is no system, so chained calls keep working.
  if (TweenSystem* system = TweenSystem::Find()) {
    system->SetEase(id_, ease);
  }
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (TweenSystem* system = TweenSystem::Find()) {
    system->SetOnComplete(id_, std::move(callback));
  }
  return *this;
}

TweenHandle& TweenHandle::SetIgnoreTimeScale(bool ignore) {
  if (TweenSystem* system = TweenSystem::Find()) {
    system->SetIgnoreTimeScale(id_, ignore);
  }
  return *this;
}

void TweenHandle::Kill() const {
  Tween::Kill(id_);
}

// ---- TweenGroup ----

TweenGroup& TweenGroup::Add(TweenHandle member) {
  if (TweenSystem* system = TweenSystem::Find()) {
    // Group and members are joined by id alone; the group holds no reference to the tweens.
    system->AddToGroup(id_, member.id());
  }
  return *this;
}

TweenGroup& TweenGroup::OnComplete(std::function<void()> callback) {
  if (TweenSystem* system = TweenSystem::Find()) {
    // Groups share the id space of tweens, so the same system call serves both.
    system->SetOnComplete(id_, std::move(callback));
  }
  return *this;
}

bool TweenGroup::IsActive() const {
  const TweenSystem* system = TweenSystem::Find();
  return system != nullptr && system->IsActive(id_);
}

void TweenGroup::Kill() const {
  Tween::Kill(id_);
}

// ---- Tween ----

TweenHandle Tween::Move(Transform& target, Vector3 worldPosition, float seconds) {
  return TweenHandle(
      TweenSystem::Current().Add(target, seconds, std::make_unique<MoveTrack>(worldPosition)));
}

TweenHandle Tween::Scale(Transform& target, Vector3 localScale, float seconds) {
  return TweenHandle(
      TweenSystem::Current().Add(target, seconds, std::make_unique<ScaleTrack>(localScale)));
}

TweenHandle Tween::Fade(Object& owner, std::function<void(float)> setAlpha, float fromAlpha,
                        float toAlpha, float seconds) {
  // A fade is a value tween whose callback applies the alpha; owner is merely the object it is
  // tied to.
  return Value(owner, fromAlpha, toAlpha, seconds, std::move(setAlpha));
}

TweenHandle Tween::Value(Object& owner, float from, float to, float seconds,
                         std::function<void(float)> onValue) {
  return TweenHandle(TweenSystem::Current().Add(
      owner, seconds, std::make_unique<ValueTrack>(from, to, std::move(onValue))));
}

TweenGroup Tween::Group(std::initializer_list<TweenHandle> members) {
  // The group is registered first because Add needs its id.
  TweenGroup group(TweenSystem::Current().AddGroup());
  for (const TweenHandle& member : members) {
    group.Add(member);
  }
  return group;
}

bool Tween::Kill(TweenId id) {
  TweenSystem* system = TweenSystem::Find();
  // False when there is no system to ask.
  return system != nullptr && system->Kill(id);
}

int Tween::KillAll(const Object& target) {
  TweenSystem* system = TweenSystem::Find();
  return system != nullptr ? system->KillAll(target) : 0;
}

}  // namespace engine
