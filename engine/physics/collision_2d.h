#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

/// One point where two colliders touch, as the receiving side sees it.
struct ContactPoint2D {
  /// World position of the point (metres).
  Vector2 point;
  /// Unit normal pointing from the other collider towards the receiving one.
  Vector2 normal;
  /// Distance between the surfaces at the point; negative while they overlap (metres).
  float separation = 0.0f;
};

/// A solid contact that just began, as one side sees it. Passed to OnCollisionEnter2D and
/// valid only during that call: keep Refs, not these pointers.
struct Collision2D {
  /// The other collider.
  Collider2D* collider = nullptr;
  /// The receiving side's own collider.
  Collider2D* otherCollider = nullptr;
  /// The other collider's body, or nullptr when it is static without a Rigidbody2D.
  Rigidbody2D* rigidbody = nullptr;
  /// The receiving side's body, or nullptr.
  Rigidbody2D* otherRigidbody = nullptr;
  /// The other collider's object.
  GameObject* gameObject = nullptr;
  /// The other body's velocity minus the receiving body's, at the first contact point,
  /// taken when the contact began (m/s).
  Vector2 relativeVelocity;
  /// The touching points; the first contactCount entries are used.
  std::array<ContactPoint2D, 2> contacts{};
  int contactCount = 0;

  /// The other collider's transform.
  Transform& transform() const;
  /// The other collider's object tag.
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;
};

}  // namespace engine
