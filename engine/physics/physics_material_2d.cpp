/*
 * Holds friction and bounciness values, read from JSON or set at run time. Both setters clamp to 0
 * or more and raise version_ only on a real change, which is how colliders notice it. Loading
 * fills a new material directly, so its version stays 0.
 */
#include "engine/physics/physics_material_2d.h"
#include "engine/scene/serialization.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool ReadValue(const Json& doc, const char* key, float& out, std::string& error) {
  // A missing key is no error: out keeps the default it came with, so an empty object loads as
  // friction 0.4 and bounciness 0.
  if (!doc.contains(key)) {
    return true;
  }
  const Json& v = doc[key];
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0.0) {
    error = std::string("\"") + key + "\" must be a number of 0 or more";
    return false;
  }
  out = v.get<float>();
  return true;
}

}  // namespace

PhysicsMaterial2D::PhysicsMaterial2D(float friction, float bounciness)
    : friction_(std::max(0.0f, friction)), bounciness_(std::max(0.0f, bounciness)) {}

std::shared_ptr<PhysicsMaterial2D> PhysicsMaterial2D::LoadFromFile(
    const std::filesystem::path& path, std::string& error) {
  const Json doc = ReadJsonFile(path, error);
  if (doc.is_discarded()) {
    return nullptr;
  }
  if (!doc.is_object()) {
    error = "a physics material file needs an object {\"friction\": f, \"bounciness\": b}";
    return nullptr;
  }
  // Rejecting unknown keys keeps a misspelt name from silently leaving a default in place.
  for (const auto& [key, value] : doc.items()) {
    if (key != "friction" && key != "bounciness") {
      error = "unknown field '" + key + "'";
      return nullptr;
    }
  }
  auto material = std::make_shared<PhysicsMaterial2D>();
  if (!ReadValue(doc, "friction", material->friction_, error) ||
      !ReadValue(doc, "bounciness", material->bounciness_, error)) {
    return nullptr;
  }
  return material;
}

void PhysicsMaterial2D::SetFriction(float friction) {
  // Clamped before the comparison: setting -2 on a material already at 0 changes nothing and
  // leaves the version alone.
  friction = std::max(0.0f, friction);
  if (friction == friction_) {
    return;
  }
  friction_ = friction;
  ++version_;
}

void PhysicsMaterial2D::SetBounciness(float bounciness) {
  bounciness = std::max(0.0f, bounciness);
  if (bounciness == bounciness_) {
    return;
  }
  bounciness_ = bounciness;
  ++version_;
}

}  // namespace engine
