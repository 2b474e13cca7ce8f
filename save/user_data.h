#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The persisted player record. Field order is the order of the keys in the stored text.
struct UserData {
  /// Zero-based index of the furthest unlocked level.
  std::int32_t level = 0;
  std::int32_t coin = 0;
  /// Shop catalogue index of the equipped dog skin.
  std::int32_t currentSkin = 0;
  /// Entry k: best stars (0..3) of level k + 1. Only grows.
  std::vector<std::int32_t> levelStar;
  /// Entry k: state of shop item k (0 locked, 1 owned, 2 equipped).
  std::vector<std::int32_t> shopItemState;
  /// Sum of levelStar as last recounted.
  std::int32_t allStar = 0;

  bool operator==(const UserData&) const = default;

  /// The record as compact JSON: the six keys in order, no whitespace.
  std::string ToJson() const;
  /// Fills a record from JSON text; keys are matched by name, missing keys keep their
  /// defaults, unknown keys are ignored. Empty when the text is not such an object.
  static std::optional<UserData> FromJson(std::string_view text, std::string& error);
};
