#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// What a stored record may hold, from the game's data: the number of levels and of shop
/// catalogue items (skins).
struct RecordLimits {
  /// Used for a count the game's data could not give.
  static constexpr int kFallbackCount = 10000;
  static constexpr std::int32_t kMaxCoins = 1000000000;
  static constexpr std::int32_t kMaxStars = 3;
  static constexpr std::int32_t kMaxItemState = 2;

  int levels = kFallbackCount;
  int skins = kFallbackCount;
};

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
  /// Reads a record from the stored text, strictly: exactly the six keys in order in the
  /// writer's form, every number within limits. Empty, with the reason naming the field,
  /// for anything else.
  static std::optional<UserData> FromJson(std::string_view text, const RecordLimits& limits,
                                          std::string& error);
  /// The sum of levelStar.
  std::int32_t CountStars() const;
};
