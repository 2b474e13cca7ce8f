#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

/// Position, z rotation (degrees, counter-clockwise) and scale of a GameObject, relative to
/// its parent. Every GameObject has exactly one; it is created and destroyed with it.
class Transform final : public Component {
 public:
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; }
  float localRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) { localRotation_ = degrees; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; }

  /// World position.
  Vector3 position() const {
    return parent_ == nullptr ? localPosition_ : parent_->TransformPoint(localPosition_);
  }
  void SetPosition(Vector3 world);
  /// World z rotation in degrees.
  float rotation() const;
  void SetRotation(float worldDegrees);
  /// World scale as the product of the scales up the hierarchy.
  Vector3 lossyScale() const;

  /// Maps a point from this transform's local space to world space, and back.
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  /// The local x and y axes in world space, unit length.
  Vector2 right() const;
  Vector2 up() const;

  Transform* parent() const { return parent_; }
  /// Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
  /// A null parent makes the object a scene root (appended after the existing roots).
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform& root();
  bool IsChildOf(const Transform& other) const;

  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  /// Finds a descendant by a slash-separated path of child names ("Panel/Button").
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();

 private:
  friend class GameObject;
  friend class Engine;

  void DetachFromParent();

  Vector3 localPosition_;
  float localRotation_ = 0.0f;
  Vector3 localScale_ = Vector3::One();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine
