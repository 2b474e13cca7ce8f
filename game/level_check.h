#pragma once

#include <string>
#include <string_view>

namespace engine {
class GameObject;
}  // namespace engine

class Level;
class LevelData;

/// The limits a level must keep to be played. A level file that breaks one would hang the
/// game or make it unwinnable or won for nothing, so it is refused with an error naming the
/// file and the field instead.
class LevelCheck {
 public:
  static constexpr int kMaxDogs = 8;
  static constexpr int kMaxHives = 16;
  static constexpr int kMaxBeesPerHive = 50;
  static constexpr int kMaxObjects = 1000;

  /// Checks a level just instantiated from file; empty when it may be played, else why not.
  static std::string Check(const engine::GameObject& root, const Level& level,
                           std::string_view file);
  /// Checks the ink budget of a zero-based level: a number, not negative (a missing entry
  /// gets the default budget).
  static std::string CheckInk(const LevelData& data, int levelIndex);
};
