#include "sdk/ads/ad_network_settings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"

namespace sdk {
namespace {

using nlohmann::json;

// A value of the wrong kind is refused rather than read as something else.
void ReadNumber(const json& doc, const char* key, double& out, double min, double max) {
  const auto it = doc.find(key);
  if (it == doc.end()) {
    return;
  }
  if (!it->is_number()) {
    throw std::runtime_error(std::string("\"") + key + "\" is not a number");
  }
  const double value = it->get<double>();
  if (value < min || value > max) {
    throw std::runtime_error(std::string("\"") + key + "\" is out of range");
  }
  out = value;
}

void ReadFormat(const json& doc, const char* key, AdFormatSettings& out) {
  const auto it = doc.find(key);
  if (it == doc.end()) {
    return;
  }
  if (!it->is_object()) {
    throw std::runtime_error(std::string("\"") + key + "\" is not an object");
  }
  constexpr double kLongestLatency = 600.0;
  ReadNumber(*it, "fillRate", out.fillRate, 0.0, 1.0);
  ReadNumber(*it, "loadLatency", out.loadLatency, 0.0, kLongestLatency);
  ReadNumber(*it, "displayFailRate", out.displayFailRate, 0.0, 1.0);
  ReadNumber(*it, "revenue", out.revenue, 0.0, 1000.0);
}

}  // namespace

AdNetworkSettings AdNetworkSettings::Load(const std::filesystem::path& file) {
  AdNetworkSettings settings;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    return settings;
  }
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  if (!in || !settings.Parse(text.str(), error)) {
    engine::LogError("ad network settings {}: {}; the defaults apply", file.string(),
                     error.empty() ? "cannot be read" : error);
  }
  return settings;
}

bool AdNetworkSettings::Parse(std::string_view text, std::string& error) {
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return false;
  }
  AdNetworkSettings next = *this;
  try {
    double seedValue = next.seed;
    ReadNumber(doc, "seed", seedValue, 0.0, 4294967295.0);
    next.seed = static_cast<std::uint32_t>(seedValue);
    constexpr double kLongest = 600.0;
    ReadNumber(doc, "initLatency", next.initLatency, 0.0, kLongest);
    if (const auto it = doc.find("initialises"); it != doc.end()) {
      if (!it->is_boolean()) {
        throw std::runtime_error("\"initialises\" is not true or false");
      }
      next.initialises = it->get<bool>();
    }
    ReadFormat(doc, "interstitial", next.interstitial);
    ReadFormat(doc, "rewarded", next.rewarded);
    ReadFormat(doc, "appOpen", next.appOpen);
    ReadFormat(doc, "banner", next.banner);
    ReadNumber(doc, "interstitialSeconds", next.interstitialSeconds, 0.0, kLongest);
    ReadNumber(doc, "appOpenSeconds", next.appOpenSeconds, 0.0, kLongest);
    ReadNumber(doc, "rewardedSeconds", next.rewardedSeconds, 0.0, kLongest);
    ReadNumber(doc, "bannerRefreshSeconds", next.bannerRefreshSeconds, 1.0, 3600.0);
    ReadNumber(doc, "bannerRetrySeconds", next.bannerRetrySeconds, 1.0, 3600.0);
  } catch (const std::runtime_error& e) {
    error = e.what();
    return false;
  }
  *this = next;
  return true;
}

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
