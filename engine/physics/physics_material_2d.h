#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/asset_database.h"

namespace engine {

/// Surface properties shared by reference between colliders: changing a value changes
/// every collider using the material from the next physics step on. Loaded from a JSON
/// file {"friction": 0.4, "bounciness": 0}.
class PhysicsMaterial2D final : public Asset {
 public:
  static constexpr float kDefaultFriction = 0.4f;

  PhysicsMaterial2D() = default;
  PhysicsMaterial2D(float friction, float bounciness);

  /// Reads a material file; returns nullptr and sets error when it is not one.
  static std::shared_ptr<PhysicsMaterial2D> LoadFromFile(const std::filesystem::path& path,
                                                         std::string& error);

  /// Coulomb friction coefficient, 0 or more; mixed with the other side's as sqrt(a*b).
  float friction() const { return friction_; }
  void SetFriction(float friction);
  /// Restitution, 0 (no bounce) to 1 (elastic); the larger of two sides wins.
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);
  /// Increases on every change, so colliders see that they must re-read the values.
  std::uint64_t version() const { return version_; }

 private:
  float friction_ = kDefaultFriction;
  float bounciness_ = 0.0f;
  std::uint64_t version_ = 0;
};

}  // namespace engine
