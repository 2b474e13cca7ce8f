/*
 * Turns the player record into one fixed JSON form and back. Reading goes from parsing through the
 * key check to range checks on each value, and then writes the result out again to compare it with
 * the input. ToJson therefore defines the format as well as producing it: a change to its order or
 * spacing makes existing saves unreadable.
 */
#include "save/user_data.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <array>
#include <numeric>

#include "engine/core/bounded_json.h"

namespace {

using Json = nlohmann::json;

// These names must match those in ToJson. A new field has to be added here, in ToJson and in
// FromJson, and records saved without it are then refused.
constexpr std::array<const char*, 6> kKeys = {"level",     "coin",          "currentSkin",
                                              "levelStar", "shopItemState", "allStar"};

// The key must exist, because indexing a const object with a missing one is undefined;
// HasExactlyTheKeys runs first for that reason. A value such as 5.0 is refused as not an integer.
// The bounds must fit 32 bits for the final cast to keep the value.
bool ReadInt(const Json& doc, const char* key, std::int64_t low, std::int64_t high,
             std::int32_t& out, std::string& error) {
  const Json& v = doc[key];
  if (!v.is_number_integer()) {
    error = fmt::format("'{}' is not an integer", key);
    return false;
  }
  const auto n = v.get<std::int64_t>();
  if (n < low || n > high) {
    error = fmt::format("'{}' is {}, outside {} to {}", key, n, low, high);
    return false;
  }
  out = static_cast<std::int32_t>(n);
  return true;
}

// An empty list is valid. On failure out may be partly filled, which does no harm because FromJson
// then drops the whole record.
bool ReadList(const Json& doc, const char* key, std::size_t maxLength, std::int64_t high,
              std::vector<std::int32_t>& out, std::string& error) {
  const Json& list = doc[key];
  if (!list.is_array()) {
    error = fmt::format("'{}' is not a list", key);
    return false;
  }
  if (list.size() > maxLength) {
    error = fmt::format("'{}' has {} entries, more than {}", key, list.size(), maxLength);
    return false;
  }
  out.clear();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& item = list[i];
    if (!item.is_number_integer() || item.get<std::int64_t>() < 0 ||
        item.get<std::int64_t>() > high) {
      error = fmt::format("'{}' entry {} is {}, not an integer from 0 to {}", key, i, item.dump(),
                          high);
      return false;
    }
    out.push_back(item.get<std::int32_t>());
  }
  return true;
}

// Equal counts plus the presence of every expected name leave no room for an unknown key.
bool HasExactlyTheKeys(const Json& doc, std::string& error) {
  if (doc.size() != kKeys.size()) {
    error = fmt::format("the record has {} keys instead of {}", doc.size(), kKeys.size());
    return false;
  }
  for (const char* key : kKeys) {
    if (!doc.contains(key)) {
      error = fmt::format("'{}' is missing", key);
      return false;
    }
  }
  return true;
}

}  // namespace

// Doubled braces print as single ones, and an empty list prints as []. Stars of 3 and 2 appear as
// "levelStar":[3,2], without spaces.
std::string UserData::ToJson() const {
  return fmt::format(
      R"({{"level":{},"coin":{},"currentSkin":{},"levelStar":[{}],"shopItemState":[{}],"allStar":{}}})",
      level, coin, currentSkin, fmt::join(levelStar, ","), fmt::join(shopItemState, ","), allStar);
}

std::optional<UserData> UserData::FromJson(std::string_view text, const RecordLimits& limits,
                                           std::string& error) {
  std::string parseError;
  const std::optional<Json> parsed = engine::ParseJson(text, parseError);
  if (!parsed || !parsed->is_object()) {
    error = "the text is not a JSON object";
    return std::nullopt;
  }
  const Json& doc = *parsed;
  if (!HasExactlyTheKeys(doc, error)) {
    return std::nullopt;
  }
  const auto levels = static_cast<std::int64_t>(limits.levels);
  const auto skins = static_cast<std::int64_t>(limits.skins);
  UserData data;
  // The chain stops at the first failure, so error describes that field. Levels may equal their
  // count but skins are zero-based: 10 skins allow 0 to 9. The star total is checked only for
  // range here, not against the list.
  const bool ok = ReadInt(doc, "level", 0, levels, data.level, error) &&
                  ReadInt(doc, "coin", 0, RecordLimits::kMaxCoins, data.coin, error) &&
                  ReadInt(doc, "currentSkin", 0, skins - 1, data.currentSkin, error) &&
                  ReadList(doc, "levelStar", static_cast<std::size_t>(levels),
                           RecordLimits::kMaxStars, data.levelStar, error) &&
                  ReadList(doc, "shopItemState", static_cast<std::size_t>(skins),
                           RecordLimits::kMaxItemState, data.shopItemState, error) &&
                  ReadInt(doc, "allStar", 0, levels * RecordLimits::kMaxStars, data.allStar, error);
  if (!ok) {
    return std::nullopt;
  }
  // Anything the writer would not have written (key order, spacing, number forms, repeated
  // keys) means the text was changed after it was saved.
  if (data.ToJson() != text) {
    error = "the text is not in the form the game writes (key order, spacing or numbers)";
    return std::nullopt;
  }
  return data;
}

// Gives 0 for an empty list, and 5 for [3, 0, 2].
std::int32_t UserData::CountStars() const {
  return std::accumulate(levelStar.begin(), levelStar.end(), std::int32_t{0});
}
