/*
 * Keeps a backend joint in step with its component. Enabling only registers with the world; the
 * joint itself is built in PrepareStep, which PhysicsWorld runs before each simulation step, and a
 * failed attempt simply leaves joint_ null for the next one.
 */
#include "engine/physics/joint_2d.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

Joint2D::~Joint2D() = default;

Rigidbody2D* Joint2D::attachedRigidbody() const {
  return GetComponent<Rigidbody2D>();
}

void Joint2D::OnEnable() {
  if (world_ == nullptr) {
    world_ = engine().GetSystem<PhysicsWorld>();
  }
  if (world_ == nullptr) {
    return;
  }
  dirty_ = true;
  world_->AddJoint(*this);
}

void Joint2D::OnDisable() {
  if (world_ == nullptr) {
    return;
  }
  DestroyJoint();
  world_->RemoveJoint(*this);
}

// Repeating OnDisable after an earlier disable is harmless: joint_ is already null and the world
// erases nothing.
void Joint2D::OnDestroy() {
  OnDisable();
}

b2Body& Joint2D::AnchorBody() const {
  return world_->anchorBody();
}

b2Body* Joint2D::BodyOf(Rigidbody2D& body) {
  body.EnsureBody();
  return body.body();
}

void Joint2D::DestroyJoint() {
  if (joint_ != nullptr) {
    world_->backend().DestroyJoint(joint_);
    joint_ = nullptr;
  }
}

void Joint2D::PrepareStep() {
  // builtOn_ goes null once the Rigidbody2D it was built on is gone, which forces a rebuild even
  // with unchanged settings.
  if (joint_ != nullptr && (dirty_ || builtOn_.Get() == nullptr || NeedsRebuild())) {
    DestroyJoint();
  }
  if (joint_ == nullptr) {
    Rigidbody2D* body = attachedRigidbody();
    b2Body* backendBody = body != nullptr ? BodyOf(*body) : nullptr;
    if (backendBody == nullptr) {
      if (!reportedNoBody_) {
        LogError("A joint on '{}' needs a Rigidbody2D on the same object; it does nothing",
                 gameObject().name());
        reportedNoBody_ = true;
      }
      return;
    }
    joint_ = CreateJoint(world_->backend(), *backendBody);
    if (joint_ == nullptr) {
      return;  // its other body is not there yet; tried again next step
    }
    // Lets the world find this component when the backend destroys the joint with a body, so
    // joint_ gets cleared instead of dangling.
    joint_->GetUserData().pointer = physics_detail::UserPointer(this);
    builtOn_ = body;
    dirty_ = false;
  }
  SyncJoint(*joint_);
}

}  // namespace engine
