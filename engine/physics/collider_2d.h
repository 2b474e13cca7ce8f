#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace engine {

class PhysicsMaterial2D;
class PhysicsWorld;
class Rigidbody2D;

/// The affine map from a collider's local space (its transform's scale included) to the
/// local space of the body that carries its shapes.
struct ShapeFrame {
  /// Images of the local x and y axes, and of the local origin.
  Vector2 axisX{1.0f, 0.0f};
  Vector2 axisY{0.0f, 1.0f};
  Vector2 origin;

  Vector2 Apply(Vector2 p) const { return origin + axisX * p.x + axisY * p.y; }
  /// The larger axis scale: how much a circle's radius grows.
  float MaxScale() const;
  /// This map applied after inner.
  ShapeFrame Compose(const ShapeFrame& inner) const;
  bool operator==(const ShapeFrame&) const = default;
};

/// Base of the shapes a body collides with. A collider becomes shapes of the nearest
/// Rigidbody2D on its object or above it; without one it sits on a static body of its own.
/// Its shapes exist while it is enabled on an active object, follow the transform's
/// scale, and report contacts to the components of its object (and of its body's object).
/// The body is chosen when the collider is enabled or a Rigidbody2D above it wakes; a
/// collider moved under another body by re-parenting changes body when enabled again.
class Collider2D : public Component {
 public:
  ~Collider2D() override;

  /// A trigger reports overlaps (OnTriggerEnter2D) and does not push anything.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  /// Shift of the shape in the transform's local space.
  Vector2 offset() const { return offset_; }
  void SetOffset(Vector2 offset);
  /// Mass per square metre, used when the body's mass is automatic.
  float density() const { return density_; }
  void SetDensity(float density);
  /// The shared surface material, or nullptr for the default (friction 0.4, no bounce).
  const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material);
  /// The values in effect, from the material or the defaults.
  float friction() const;
  float bounciness() const;

  /// The body this collider's shapes belong to, or nullptr when it is static on its own.
  Rigidbody2D* attachedRigidbody() const { return rigidbody_; }
  /// Whether a world point lies inside one of its shapes (edges contain no points).
  bool OverlapPoint(Vector2 worldPoint) const;
  /// World bounding box of its shapes; empty (zero size at the origin) when it has none.
  Rect bounds() const;
  /// The number of backend shapes it currently has (0 while disabled).
  int shapeCount() const { return static_cast<int>(fixtures_.size()); }

  /// Shapes are made when enabled on an active object and removed when not.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  Collider2D() = default;

  /// Creates every backend shape of the current geometry through AddShape, using frame().
  virtual void BuildShapes() = 0;
  /// Called when every shape was removed at once, before BuildShapes runs again.
  virtual void OnShapesCleared() {}
  /// Called when the backend destroyed one shape together with its body.
  virtual void OnShapeLost(b2Fixture& /*fixture*/) {}

  /// Removes all shapes and builds them again (after a geometry change).
  void RebuildShapes();
  /// Adds one shape, already in body space, with this collider's settings.
  b2Fixture* AddShape(const b2Shape& shape);
  void RemoveShape(b2Fixture& fixture);
  /// Tells the body its shapes changed, so its mass is computed again.
  void NotifyShapesChanged();
  /// Whether the collider currently has a body to put shapes on.
  bool attached() const { return body_ != nullptr; }
  const ShapeFrame& frame() const { return frame_; }

 private:
  friend class PhysicsWorld;
  friend class Rigidbody2D;

  void Attach();
  void Detach();
  /// Moves the shapes to the body that should carry them now.
  void Reattach();
  void ClearShapes();
  Rigidbody2D* FindRigidbody() const;
  ShapeFrame ComputeFrame() const;
  /// Before each step: layer, material, scale and (on its own body) pose changes.
  void PrepareStep();
  void ApplyMaterial();
  void ForgetFixture(b2Fixture& fixture);
  int layer() const { return syncedLayer_; }

  PhysicsWorld* world_ = nullptr;
  b2Body* body_ = nullptr;
  b2Body* ownBody_ = nullptr;  // the static body of a collider without a Rigidbody2D
  Rigidbody2D* rigidbody_ = nullptr;
  std::vector<b2Fixture*> fixtures_;
  ShapeFrame frame_;
  Vector2 frameScale_;         // the object's scale frame_ was made with
  bool onBodyObject_ = false;  // on its body's own object, or on a static body of its own
  int syncedLayer_ = 0;
  const PhysicsMaterial2D* syncedMaterial_ = nullptr;
  std::uint64_t syncedMaterialVersion_ = 0;
  Vector2 syncedPosition_;
  float syncedRotation_ = 0.0f;

  bool isTrigger_ = false;
  Vector2 offset_;
  float density_ = 1.0f;
  std::shared_ptr<PhysicsMaterial2D> material_;
};

}  // namespace engine
