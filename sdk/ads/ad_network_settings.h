#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sdk {

/// How one ad format of the simulated network behaves.
struct AdFormatSettings {
  /// Chance that a load fills, 0..1.
  double fillRate = 1.0;
  /// Seconds (real time) from a load request to its answer.
  double loadLatency = 0.25;
  /// Chance that showing a loaded ad fails, 0..1.
  double displayFailRate = 0.0;
  /// US dollars an impression pays.
  double revenue = 0.01;
};

/// The behaviour of the simulated ad network, read from "ad_network.json" in the data folder:
///   {"seed": 7, "initLatency": 0.15, "initialises": true,
///    "interstitial": {"fillRate": 1, "loadLatency": 0.25, "displayFailRate": 0,
///                     "revenue": 0.012},
///    "rewarded": {...}, "appOpen": {...}, "banner": {...},
///    "interstitialSeconds": 5, "rewardedSeconds": 6, "appOpenSeconds": 3,
///    "bannerRefreshSeconds": 30}
/// Every key is optional; the defaults fill every request.
struct AdNetworkSettings {
  static constexpr const char* kFileName = "ad_network.json";

  std::uint32_t seed = 1;
  /// Seconds from InitializeSdk to the initialised event.
  double initLatency = 0.15;
  /// Off: the initialised event never comes.
  bool initialises = true;
  AdFormatSettings interstitial{1.0, 0.25, 0.0, 0.012};
  AdFormatSettings rewarded{1.0, 0.25, 0.0, 0.02};
  AdFormatSettings appOpen{1.0, 0.25, 0.0, 0.008};
  AdFormatSettings banner{1.0, 0.25, 0.0, 0.001};
  /// Seconds before an interstitial or app-open ad can be closed.
  double interstitialSeconds = 5.0;
  double appOpenSeconds = 3.0;
  /// Length of a rewarded video; closing it sooner earns nothing.
  double rewardedSeconds = 6.0;
  /// A shown banner loads a new creative (and pays again) this often.
  double bannerRefreshSeconds = 30.0;
  /// Seconds before a banner that did not fill asks again.
  double bannerRetrySeconds = 15.0;
  /// Full-screen ads close themselves once they can be closed (runs without a player).
  bool autoClose = false;

  /// The settings of a file; defaults where it is silent. A file that is missing gives the
  /// defaults; one that is broken logs an error naming it and gives the defaults too.
  static AdNetworkSettings Load(const std::filesystem::path& file);
  /// Applies the values of a JSON text over these; false with error when it is not an
  /// object of the expected shape (values then unchanged).
  bool Parse(std::string_view text, std::string& error);
  /// Applies a command-line shortcut: "fill" (everything fills), "nofill" (nothing does) or
  /// "flaky" (half the loads fill, slowly, and a quarter of the displays fail). False for
  /// any other name.
  bool ApplyPreset(std::string_view name);
};

}  // namespace sdk
