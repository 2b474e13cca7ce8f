#include "save/user_data.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace {

using Json = nlohmann::json;

bool IsInt32(const Json& v) {
  if (!v.is_number_integer()) {
    return false;
  }
  const auto n = v.get<std::int64_t>();
  return n >= std::numeric_limits<std::int32_t>::min() &&
         n <= std::numeric_limits<std::int32_t>::max();
}

bool ReadInt(const Json& doc, const char* key, std::int32_t& out, std::string& error) {
  if (!doc.contains(key)) {
    return true;
  }
  if (!IsInt32(doc[key])) {
    error = fmt::format("'{}' is not a 32-bit integer", key);
    return false;
  }
  out = doc[key].get<std::int32_t>();
  return true;
}

bool ReadList(const Json& doc, const char* key, std::vector<std::int32_t>& out,
              std::string& error) {
  if (!doc.contains(key)) {
    return true;
  }
  const Json& list = doc[key];
  if (!list.is_array()) {
    error = fmt::format("'{}' is not a list", key);
    return false;
  }
  out.clear();
  for (const Json& item : list) {
    if (!IsInt32(item)) {
      error = fmt::format("'{}' holds something that is not a 32-bit integer", key);
      return false;
    }
    out.push_back(item.get<std::int32_t>());
  }
  return true;
}

}  // namespace

std::string UserData::ToJson() const {
  return fmt::format(
      R"({{"level":{},"coin":{},"currentSkin":{},"levelStar":[{}],"shopItemState":[{}],"allStar":{}}})",
      level, coin, currentSkin, fmt::join(levelStar, ","), fmt::join(shopItemState, ","), allStar);
}

std::optional<UserData> UserData::FromJson(std::string_view text, std::string& error) {
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "the text is not a JSON object";
    return std::nullopt;
  }
  UserData data;
  const bool ok = ReadInt(doc, "level", data.level, error) &&
                  ReadInt(doc, "coin", data.coin, error) &&
                  ReadInt(doc, "currentSkin", data.currentSkin, error) &&
                  ReadList(doc, "levelStar", data.levelStar, error) &&
                  ReadList(doc, "shopItemState", data.shopItemState, error) &&
                  ReadInt(doc, "allStar", data.allStar, error);
  if (!ok) {
    return std::nullopt;
  }
  return data;
}
