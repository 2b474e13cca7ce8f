#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// The values a build is made with: SDK keys, ad unit ids, analytics and bridge ids, catalogue
/// and store hosts, codec key texts, storage settings. They live in one JSON file of sections
/// ({"ads": {"sdkKey": "..."}}) and are read as "section.name". Values are never logged, so
/// secrets may live here. Safe to read from any thread.
class BuildSettings {
 public:
  /// The file under the assets folder that the game and its tools read.
  static constexpr const char* kAssetPath = "config/build_settings.json";

  /// The process's settings: what LoadCurrent loaded, or empty.
  static BuildSettings& Current();
  /// Replaces the process's settings with the file's; false, with an error log naming the
  /// file, when it cannot be read or is not an object of sections.
  static bool LoadCurrent(const std::filesystem::path& file);

  /// Replaces every value with those of the file; false (values unchanged) on failure.
  bool Load(const std::filesystem::path& file);
  /// Replaces every value with those of a JSON text; false (values unchanged) on failure.
  bool Parse(std::string_view text, std::string& error);
  /// Sets one value, for tests and command-line overrides.
  void Set(std::string_view key, std::string value);
  /// Forgets every value.
  void Clear();

  /// The text of key, or nullopt when the build does not set it.
  std::optional<std::string> Find(std::string_view key) const;
  /// The text of key; empty, with one warning per key naming it, when it is not set.
  std::string Get(std::string_view key) const;
  /// The whole number of key, or fallback when it is missing or not a whole number.
  std::int64_t GetInt(std::string_view key, std::int64_t fallback) const;
  /// The number of key, or fallback when it is missing or not a number.
  double GetDouble(std::string_view key, double fallback) const;

  /// Points every http(s) address in the named sections at base ("http://127.0.0.1:8000"):
  /// scheme, host and port are replaced, path and query kept ("--promo-base" for a run
  /// against a development server). Other values are left alone. False, with nothing
  /// changed, when base is not an http(s) address without query.
  bool RebaseUrls(std::string_view base, std::span<const std::string_view> sections);
  /// url with its scheme, host and port replaced by base (whose own path, if any, is put
  /// before url's path); nullopt when either is not an http(s) address.
  static std::optional<std::string> RebaseUrl(std::string_view url, std::string_view base);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> values_;
  mutable std::map<std::string, bool, std::less<>> warned_;
};

}  // namespace engine
