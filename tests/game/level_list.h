#pragma once

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/testing/headless_engine.h"

namespace game_test {

/// The level files the level data lists, in order, read from the file itself so that tests
/// over every level follow the list (empty when it cannot be read: the tests that need it
/// then fail on the empty list).
inline std::vector<std::string> ListedLevels() {
  std::ifstream in(engine::testing::AssetDir() + "/data/level_data.json");
  const nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
  std::vector<std::string> levels;
  if (!data.is_object() || !data.contains("level") || !data["level"].is_array()) {
    return levels;
  }
  for (const nlohmann::json& entry : data["level"]) {
    levels.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
  }
  return levels;
}

inline int ListedLevelCount() {
  return static_cast<int>(ListedLevels().size());
}

}  // namespace game_test
