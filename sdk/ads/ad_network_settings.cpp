/*
 * Reads the simulated network's tuning from JSON text and lays it over the values already held.
 * Load starts from the defaults and hands the file's text to Parse, which goes through small typed
 * readers sharing one error string: an absent key keeps its value, a bad one stops the read. Parse
 * works on a copy and assigns it only once every key has passed. ApplyPreset writes straight into
 * the object it is called on.
 */
#include "sdk/ads/ad_network_settings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/bounded_json.h"
#include "engine/core/log.h"

namespace sdk {
namespace {

using nlohmann::json;

// Upper bound, in seconds, for latencies and ad lengths: 600 is accepted, 600.5 is refused.
constexpr double kLongest = 600.0;

// A value of the wrong kind or out of range is refused rather than read as something else.
bool ReadNumber(const json& doc, const char* key, double& out, double min, double max,
                std::string& error) {
  // A missing key counts as success and leaves out untouched, which is what makes every key
  // optional.
  const auto it = doc.find(key);
  if (it == doc.end()) {
    return true;
  }
  if (!it->is_number()) {
    error = std::string("\"") + key + "\" is not a number";
    return false;
  }
  const double value = it->get<double>();
  // Both bounds are inclusive: a fillRate of 1 passes, 1.01 is refused.
  if (value < min || value > max) {
    error = std::string("\"") + key + "\" is out of range";
    return false;
  }
  out = value;
  return true;
}

// The chain stops at the first bad member, so out may already be partly overwritten when this
// returns false. Parse passes members of its working copy, so such a half-read format is dropped.
bool ReadFormat(const json& doc, const char* key, AdFormatSettings& out, std::string& error) {
  const auto it = doc.find(key);
  if (it == doc.end()) {
    return true;
  }
  if (!it->is_object()) {
    error = std::string("\"") + key + "\" is not an object";
    return false;
  }
  return ReadNumber(*it, "fillRate", out.fillRate, 0.0, 1.0, error) &&
         ReadNumber(*it, "loadLatency", out.loadLatency, 0.0, kLongest, error) &&
         ReadNumber(*it, "displayFailRate", out.displayFailRate, 0.0, 1.0, error) &&
         ReadNumber(*it, "revenue", out.revenue, 0.0, 1000.0, error);
}

// Only a JSON true or false is taken; 1 or "true" in quotes is an error.
bool ReadFlag(const json& doc, const char* key, bool& out, std::string& error) {
  const auto it = doc.find(key);
  if (it == doc.end()) {
    return true;
  }
  if (!it->is_boolean()) {
    error = std::string("\"") + key + "\" is not true or false";
    return false;
  }
  out = it->get<bool>();
  return true;
}

}  // namespace

AdNetworkSettings AdNetworkSettings::Load(const std::filesystem::path& file) {
  AdNetworkSettings settings;
  std::error_code ec;
  // The error_code overload reports failure by returning false instead of throwing, so a path that
  // cannot be checked also yields the defaults, without a log line.
  if (!std::filesystem::exists(file, ec)) {
    return settings;
  }
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  // When the stream has failed, Parse is skipped and error stays empty; the log call below relies
  // on that to say "cannot be read".
  if (!in || !settings.Parse(text.str(), error)) {
    engine::LogError("ad network settings {}: {}; the defaults apply", file.string(),
                     error.empty() ? "cannot be read" : error);
  }
  return settings;
}

bool AdNetworkSettings::Parse(std::string_view text, std::string& error) {
  std::string parseError;
  const std::optional<json> parsed = engine::ParseJson(text, parseError);
  if (!parsed || !parsed->is_object()) {
    error = "not a JSON object";
    return false;
  }
  const json& doc = *parsed;
  AdNetworkSettings next = *this;
  // Held as a double to go through ReadNumber; a double represents every 32-bit integer exactly.
  double seed = next.seed;
  const bool ok =
      ReadNumber(doc, "seed", seed, 0.0, 4294967295.0, error) &&
      ReadNumber(doc, "initLatency", next.initLatency, 0.0, kLongest, error) &&
      ReadFlag(doc, "initialises", next.initialises, error) &&
      ReadFormat(doc, "interstitial", next.interstitial, error) &&
      ReadFormat(doc, "rewarded", next.rewarded, error) &&
      ReadFormat(doc, "appOpen", next.appOpen, error) &&
      ReadFormat(doc, "banner", next.banner, error) &&
      ReadNumber(doc, "interstitialSeconds", next.interstitialSeconds, 0.0, kLongest, error) &&
      ReadNumber(doc, "appOpenSeconds", next.appOpenSeconds, 0.0, kLongest, error) &&
      ReadNumber(doc, "rewardedSeconds", next.rewardedSeconds, 0.0, kLongest, error) &&
      ReadNumber(doc, "bannerRefreshSeconds", next.bannerRefreshSeconds, 1.0, 3600.0, error) &&
      ReadNumber(doc, "bannerRetrySeconds", next.bannerRetrySeconds, 1.0, 3600.0, error);
  if (!ok) {
    return false;
  }
  // The range check above keeps this cast within 32 bits; a fraction is cut off, so 7.9 becomes 7.
  next.seed = static_cast<std::uint32_t>(seed);
  *this = next;
  return true;
}

// Presets change only the fields they name: "nofill" keeps latencies and display failure rates as
// they were. Each known preset also turns initialises back on, in case a file had switched it off.
// An unknown name changes nothing.
bool AdNetworkSettings::ApplyPreset(std::string_view name) {
  AdFormatSettings* formats[] = {&interstitial, &rewarded, &appOpen, &banner};
  if (name == "fill") {
    initialises = true;
    for (AdFormatSettings* f : formats) {
      f->fillRate = 1.0;
      f->displayFailRate = 0.0;
    }
    return true;
  }
  if (name == "nofill") {
    initialises = true;
    for (AdFormatSettings* f : formats) {
      f->fillRate = 0.0;
    }
    return true;
  }
  if (name == "flaky") {
    constexpr double kFlakyFill = 0.5;
    constexpr double kFlakyLatency = 1.5;
    constexpr double kFlakyDisplayFail = 0.25;
    initialises = true;
    for (AdFormatSettings* f : formats) {
      f->fillRate = kFlakyFill;
      f->loadLatency = kFlakyLatency;
      f->displayFailRate = kFlakyDisplayFail;
    }
    return true;
  }
  return false;
}

}  // namespace sdk
