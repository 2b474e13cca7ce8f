#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// The settings store in the design's style: static calls on the running engine's
/// PrefsSystem. Changes are in memory at once and on disk by the end of the frame. Without a
/// PrefsSystem reads answer the default, writes are dropped, and one error is logged.
/// Main thread only.
class Prefs {
 public:
  /// The value under key, or defaultValue when there is none or it holds another type.
  static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  /// Stores value under key, replacing a value of any type.
  static void SetInt(std::string_view key, std::int32_t value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  /// Removes every key.
  static void DeleteAll();
  /// Writes pending changes now instead of at the end of the frame.
  static void Save();

 private:
  friend class PrefsSystem;
  /// Called when a store appears: a later stretch without one logs its error again.
  static void ResetMissingStoreReport();
};

}  // namespace engine
