/*
 * Measures an instantiated level and its ink budget against fixed limits and words the refusal.
 * Check counts the whole object tree once with Count, then tests objects, dogs and hives in that
 * order, so only the first broken limit is reported. CheckInk needs just the level data and runs
 * independently of it. Both return an empty string when nothing is wrong.
 */
#include "game/level_check.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/bee_cellular.h"
#include "game/level.h"
#include "game/level_data.h"

namespace {

constexpr const char* kDogName = "Dog";  // as Level::CollectDogs finds them

struct Census {
  int objects = 0;
  int dogs = 0;
};

// Recurses through the whole subtree, the root included. An inactive dog still adds 1 to objects
// but 0 to dogs, so a level whose dogs are all switched off is refused.
void Count(const engine::GameObject& object, const std::string& dogTag, Census& census) {
  ++census.objects;
  if (object.activeInHierarchy() && object.CompareTag(dogTag) &&
      object.name().find(kDogName) != std::string::npos) {
    ++census.dogs;
  }
  for (const engine::Transform* child : object.transform().children()) {
    Count(child->gameObject(), dogTag, census);
  }
}

}  // namespace

std::string LevelCheck::Check(const engine::GameObject& root, const Level& level,
                              std::string_view file) {
  Census census;
  Count(root, level.dogTag, census);
  if (census.objects > kMaxObjects) {
    return fmt::format("{}: field 'children' holds {} objects, more than {}", file, census.objects,
                       kMaxObjects);
  }
  if (census.dogs == 0) {
    return fmt::format(
        "{}: field 'dogTag' finds no dog (an active object tagged '{}' named "
        "with '{}')",
        file, level.dogTag, kDogName);
  }
  if (census.dogs > kMaxDogs) {
    return fmt::format("{}: field 'dogTag' finds {} dogs, more than {}", file, census.dogs,
                       kMaxDogs);
  }
  const std::vector<BeeCellular*> hives = root.GetComponentsInChildren<BeeCellular>(true);
  if (static_cast<int>(hives.size()) > kMaxHives) {
    return fmt::format("{}: {} hives ('BeeCellular'), more than {}", file, hives.size(), kMaxHives);
  }
  for (const BeeCellular* hive : hives) {
    // Both ends are allowed: 0 and 50 pass, -1 and 51 are refused.
    if (hive->beeTotalInCell < 0 || hive->beeTotalInCell > kMaxBeesPerHive) {
      return fmt::format("{}: field 'beeTotalInCell' of hive '{}' is {}, not 0 to {}", file,
                         hive->gameObject().name(), hive->beeTotalInCell, kMaxBeesPerHive);
    }
  }
  return {};
}

std::string LevelCheck::CheckInk(const LevelData& data, int levelIndex) {
  // With 3 entries, index 3 passes, because a missing entry is not an error.
  if (levelIndex < 0 || levelIndex >= static_cast<int>(data.levelInk.size())) {
    return {};
  }
  const float budget = data.levelInk[static_cast<std::size_t>(levelIndex)];
  // A budget of 0 is a level that ends the stroke at once; below it, or not a number, no
  // stroke could ever be charged against it.
  if (std::isfinite(budget) && budget >= 0.0f) {
    return {};
  }
  return fmt::format("{}: field 'levelInk[{}]' is {}; an ink budget must be 0 or more",
                     data.assetPath().empty() ? "the level data" : data.assetPath(), levelIndex,
                     budget);
}
