#include "internal_sdk/config_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "analytics/ad_log.h"
#include "engine/core/bounded_json.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "engine/storage/build_settings.h"
#include "engine/storage/prefs.h"
#include "internal_sdk/cache_file.h"
#include "internal_sdk/http_helper.h"

namespace RirozoveSDK {

namespace {

constexpr const char* kEntryList = "cross_promo_item_list";

std::optional<std::int32_t> WholeNumberFromText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == ' ') {
    text.remove_suffix(1);
  }
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);  // from_chars takes a minus but no plus
  }
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text has to be used up: "12a" yields 12 but stops at the a and is refused, as is
  // "1.5". A number too large for 32 bits sets error.
  if (text.empty() || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

// Static, so that FirstCreative can return a reference to it that stays valid after the call.
const ConfigManager::Json& EmptyObject() {
  static const ConfigManager::Json empty = ConfigManager::Json::object();
  return empty;
}

}  // namespace

ConfigManager::ConfigManager() = default;

std::string ConfigManager::CatalogueUrl() const {
  return getURL.empty() ? engine::BuildSettings::Current().Get(kCatalogueUrlKey) : getURL;
}

std::optional<std::int32_t> ConfigManager::Weight(const Json& entry) {
  if (!entry.is_object()) {
    return std::nullopt;
  }
  const auto it = entry.find("weight");
  if (it == entry.end()) {
    return std::nullopt;
  }
  constexpr auto kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr auto kHighest = std::numeric_limits<std::int32_t>::max();
  // Asked before the signed case because is_number_integer is also true for unsigned values, and
  // one beyond the signed 64-bit range would be misread there.
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    return value <= static_cast<std::uint64_t>(kHighest)
               ? std::optional(static_cast<std::int32_t>(value))
               : std::nullopt;
  }
  if (it->is_number_integer()) {
    const auto value = it->get<std::int64_t>();
    return value >= kLowest && value <= kHighest ? std::optional(static_cast<std::int32_t>(value))
                                                 : std::nullopt;
  }
  if (it->is_number_float()) {
    const double value = it->get<double>();  // 7.0 is whole, 7.5 is not
    // NaN fails the first comparison. The range is checked before the cast, since casting a double
    // that does not fit is undefined.
    return std::trunc(value) == value && value >= kLowest && value <= kHighest
               ? std::optional(static_cast<std::int32_t>(value))
               : std::nullopt;
  }
  if (it->is_string()) {
    return WholeNumberFromText(it->get_ref<const std::string&>());
  }
  return std::nullopt;
}

std::string ConfigManager::Text(const Json& node, std::string_view key) {
  if (!node.is_object()) {
    return {};
  }
  const auto it = node.find(key);
  return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const ConfigManager::Json& ConfigManager::FirstCreative(const Json& entry) {
  if (!entry.is_object()) {
    return EmptyObject();
  }
  const auto it = entry.find("creative_list");
  if (it == entry.end() || !it->is_array() || it->empty() || !it->front().is_object()) {
    return EmptyObject();
  }
  // Points into entry, so it is valid only as long as entry is. A caller that passes a temporary
  // must copy what it needs within the same expression, as AdManager does through Text.
  return it->front();
}

ConfigManager::Json ConfigManager::GetMax() const {
  // Stays at 0 or above, so a negative weight can only win as the first usable entry. Ties go to
  // the later entry: weights 4, 9, 9 pick the third.
  std::int32_t best = 0;
  std::optional<std::size_t> bestIndex;
  for (std::size_t i = 0; i < ja_.size(); ++i) {
    const std::optional<std::int32_t> weight = Weight(ja_[i]);
    if (!weight) {
      // The insert succeeds once per index, so a bad entry is logged once per catalogue however
      // often GetMax runs.
      if (reported_.insert(i).second) {
        engine::LogError("house-ad entry {} (\"{}\") skipped: its weight is not a whole number", i,
                         Text(ja_[i], "gamename"));
      }
      continue;
    }
    // The first usable entry stands when every weight is below 0.
    if (!bestIndex || *weight >= best) {
      bestIndex = i;
      best = std::max(best, *weight);
    }
  }
  return bestIndex ? ja_[*bestIndex] : Json::object();
}

engine::Tasks::Awaitable<bool> ConfigManager::Init() {
  const std::string url = CatalogueUrl();
  std::vector<std::uint8_t> ms;
  // Whatever arrived is parsed; an error page fails the parse below.
  co_await HttpHelper::Instance().ResumeDownload(url, ms, nullptr, HttpHelper::kMaxDocumentBytes);
  std::string text(ms.begin(), ms.end());
  engine::Log("house-ad catalogue: {}", text);
  std::optional<Json> list = co_await asyncParseJSON(std::move(text));
  if (!list) {
    engine::LogError("house-ad catalogue from {} not used", engine::RedactUrl(url));
    co_return false;
  }
  ja_ = std::move(*list);
  reported_.clear();
  weightMax_ = GetMax();
  co_return true;
}

engine::Tasks::Awaitable<std::optional<ConfigManager::Json>> ConfigManager::asyncParseJSON(
    std::string json_txt) {
  std::string error;
  const std::optional<Json> parsed = co_await engine::Tasks::RunOnWorker(
      [&json_txt, &error] { return engine::ParseJson(json_txt, error); });
  if (!parsed || !parsed->is_object()) {
    engine::LogError("house-ad catalogue is not a JSON object ({} bytes){}", json_txt.size(),
                     error.empty() ? std::string() : ": " + error);
    co_return std::nullopt;
  }
  const Json& root = *parsed;
  Json list = Json::array();
  if (const auto it = root.find(kEntryList); it != root.end()) {
    if (it->is_array()) {
      list = *it;
    } else {
      engine::LogError("house-ad catalogue: \"{}\" is not a list", kEntryList);
    }
  }
  engine::Log("{}", list.dump());
  if (!engine::Prefs::HasKey(kCrossPromoKey)) {
    const auto header = root.find("header");
    engine::Prefs::SetString(kCrossPromoKey,
                             header != root.end() ? Text(*header, "hashkey") : std::string());
  }
  co_return list;
}

engine::Tasks::Awaitable<bool> ConfigManager::CacheVide(std::string Url, std::string LocalPath) {
  std::string failure;
  try {
    co_await CacheFile::Download(Url, LocalPath);
  } catch (const DownloadError& e) {
    failure = e.what();
  }
  if (failure.empty()) {
    co_return true;
  }
  engine::LogError("house-ad video not cached: {}", failure);
  co_return false;
}

}  // namespace RirozoveSDK
