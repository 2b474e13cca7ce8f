/*
 * Computes world poses on demand by walking up the parent chain; nothing is cached, so a change to
 * a parent shows in its descendants at the next read. The world setters store whatever local value
 * gives the requested world value under the present parent. Links are kept in both directions,
 * parent_ and children_, while parentless transforms are listed as roots in the engine, and
 * SetParent keeps all of these in step.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

void Transform::SetPosition(Vector3 world) {
  // Under a parent at (10, 0) with scale 2 and no rotation, world (14, 0) is stored as local (2,
  // 0).
  localPosition_ = parent_ == nullptr ? world : parent_->InverseTransformPoint(world);
}

float Transform::rotation() const {
  // Angles are added without wrapping: a parent at 350 and a local 20 read as 370.
  return parent_ == nullptr ? localRotation_ : parent_->rotation() + localRotation_;
}

void Transform::SetRotation(float worldDegrees) {
  localRotation_ = parent_ == nullptr ? worldDegrees : worldDegrees - parent_->rotation();
}

Vector3 Transform::lossyScale() const {
  return parent_ == nullptr ? localScale_ : Vector3::Scale(parent_->lossyScale(), localScale_);
}

// Scales, turns, then moves, and hands the result to the parent to do the same. With scale 2,
// rotation 90 and position (5, 0), local (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
Vector3 Transform::TransformPoint(Vector3 local) const {
  const Vector3 scaled = Vector3::Scale(local, localScale_);
  const Vector2 turned = Rotate(Vector2(scaled), localRotation_);
  const Vector3 inParent{localPosition_.x + turned.x, localPosition_.y + turned.y,
                         localPosition_.z + scaled.z};
  return parent_ == nullptr ? inParent : parent_->TransformPoint(inParent);
}

// Undoes TransformPoint in the opposite order: the outermost ancestor first, and within each level
// the move, the turn and last the scale.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  const Vector3 inParent = parent_ == nullptr ? world : parent_->InverseTransformPoint(world);
  const Vector3 offset = inParent - localPosition_;
  const Vector2 unturned = Rotate(Vector2(offset), -localRotation_);
  // An axis scaled to 0 cannot be inverted, so it gives 0 rather than an infinity or NaN.
  auto divide = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
  return {divide(unturned.x, localScale_.x), divide(unturned.y, localScale_.y),
          divide(offset.z, localScale_.z)};
}

Vector2 Transform::right() const {
  return Rotate({1.0f, 0.0f}, rotation());
}
Vector2 Transform::up() const {
  return Rotate({0.0f, 1.0f}, rotation());
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_ || newParent == this) {
    return;
  }
  if (newParent != nullptr && newParent->IsChildOf(*this)) {
    return;  // would make a cycle
  }
  // The world pose has to be read before the detach, because these calls walk the old parent
  // chain.
  const Vector3 worldPos = position();
  const float worldRot = rotation();
  const Vector3 worldScale = lossyScale();

  GameObject& object = gameObject();
  DetachFromParent();
  parent_ = newParent;
  if (newParent == nullptr) {
    object.engine().AddRoot(object);
  } else {
    newParent->children_.push_back(this);
  }

  // parent_ is already the new parent here, so both setters convert against it.
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // A world scale of 6 under a parent scale of 2 becomes a local scale of 3.
    const Vector3 parentScale = newParent == nullptr ? Vector3::One() : newParent->lossyScale();
    auto divide = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
    localScale_ = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                   divide(worldScale.z, parentScale.z)};
  }
  object.engine().RefreshActivation(object);
}

// Takes the transform out of the one list that holds it, the engine's roots or the parent's
// children. Afterwards it is in neither, so the caller has to place it again, as SetParent does.
void Transform::DetachFromParent() {
  if (parent_ == nullptr) {
    gameObject().engine().RemoveRoot(gameObject());
    return;
  }
  std::erase(parent_->children_, this);
  parent_ = nullptr;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr) {
    t = t->parent_;
  }
  return *t;
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == &other) {
      return true;
    }
  }
  return false;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    return nullptr;
  }
  return children_[index];
}

// Takes one path segment per pass and searches direct children only. The first of several children
// with the same name wins, and an empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    // Without a slash the count is npos, which takes the whole rest as the last name.
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const auto it =
        std::find_if(current->children_.begin(), current->children_.end(),
                     [&](const Transform* c) { return c->gameObject().name() == name; });
    if (it == current->children_.end()) {
      return nullptr;
    }
    current = *it;
  }
  return const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
  if (parent_ == nullptr) {
    const auto& roots = gameObject().engine().roots();
    const auto it = std::find(roots.begin(), roots.end(), &gameObject());
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  const auto& list = parent_->children_;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (parent_ == nullptr) {
    return;  // root order is load order
  }
  auto& list = parent_->children_;
  std::erase(list, this);
  // The clamp follows the removal, so the largest index is the end of the shortened list: moving A
  // to 2 in A, B, C gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(std::numeric_limits<int>::max());
}

}  // namespace engine
