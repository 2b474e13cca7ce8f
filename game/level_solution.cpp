/*
 * Registers the reference solution's fields under the names used in level files and measures its
 * stroke.
 */
#include "game/level_solution.h"

#include "engine/scene/type_registry.h"

DG_REGISTER_COMPONENT(LevelSolution, "LevelSolution") {
  type.Field("solution", &LevelSolution::solution)
      .Field("solutionStars", &LevelSolution::solutionStars)
      .Field("baselineTap", &LevelSolution::baselineTap)
      .Field("baselineHazard", &LevelSolution::baselineHazard);
}

float LevelSolution::SolutionLength() const {
  float total = 0.0f;
  // Starts at 1 to pair each point with the one before; none or one gives 0.
  for (std::size_t i = 1; i < solution.size(); ++i) {
    total += engine::Vector2::Distance(solution[i - 1], solution[i]);
  }
  return total;
}
