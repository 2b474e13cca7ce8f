/*
 * Flattens a JSON document of sections into one map from "section.name" to text and answers
 * lookups from it. Loading runs from file to text to JSON to a local map, which replaces the
 * shared one only after the whole document has passed. The typed getters go through Find and
 * convert the stored text on each call, so a malformed number shows up at the read, not at the
 * load. One mutex guards both the values and the record of keys already warned about.
 */
#include "engine/storage/build_settings.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

namespace {

using Json = nlohmann::json;
using ValueMap = std::map<std::string, std::string, std::less<>>;

// Numbers and booleans are kept as their JSON text, so every value reads as a string.
std::optional<std::string> ScalarText(const Json& value) {
  if (value.is_string()) {
    return value.get<std::string>();
  }
  if (value.is_number() || value.is_boolean()) {
    return value.dump();
  }
  // Null, arrays and nested objects end here, and Flatten then rejects the whole document rather
  // than skipping the entry.
  return std::nullopt;
}

bool Flatten(const Json& doc, ValueMap& out, std::string& error) {
  if (!doc.is_object()) {
    error = "the settings are not an object of sections";
    return false;
  }
  for (const auto& [section, entries] : doc.items()) {
    if (!entries.is_object()) {
      error = "section \"" + section + "\" is not an object";
      return false;
    }
    for (const auto& [name, value] : entries.items()) {
      std::optional<std::string> text = ScalarText(value);
      if (!text) {
        error = "\"" + section + "." + name + "\" is not a string, number or boolean";
        return false;
      }
      out[section + "." + name] = std::move(*text);
    }
  }
  return true;
}

// The length of "scheme://host[:port]" in an http(s) address; nullopt for anything else.
std::optional<std::size_t> OriginLength(std::string_view url) {
  std::size_t start = 0;
  if (url.starts_with("http://")) {
    start = 7;
  } else if (url.starts_with("https://")) {
    start = 8;
  } else {
    return std::nullopt;
  }
  const std::size_t end = url.find_first_of("/?#", start);
  const std::size_t length = end == std::string_view::npos ? url.size() : end;
  if (length == start) {
    return std::nullopt;  // no host
  }
  return length;
}

}  // namespace

BuildSettings& BuildSettings::Current() {
  static BuildSettings settings;
  return settings;
}

bool BuildSettings::LoadCurrent(const std::filesystem::path& file) {
  return Current().Load(file);
}

bool BuildSettings::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  if (in) {
    text << in.rdbuf();
  }
  // An empty file passes this check, because inserting nothing sets the fail bit on text, not on
  // in; Parse then reports it as invalid JSON.
  if (!in || in.bad()) {
    LogError("build settings {}: cannot be read", file.string());
    return false;
  }
  std::string error;
  if (!Parse(text.str(), error)) {
    LogError("build settings {}: {}", file.string(), error);
    return false;
  }
  return true;
}

bool BuildSettings::Parse(std::string_view text, std::string& error) {
  // The false argument turns exceptions off, so a syntax error comes back as a discarded value.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  ValueMap values;
  if (!Flatten(doc, values, error)) {
    return false;
  }
  // Locking only now keeps readers from waiting on the parse. Clearing warned_ lets keys missing
  // from the new values be reported again.
  std::lock_guard lock(mutex_);
  values_ = std::move(values);
  warned_.clear();
  return true;
}

void BuildSettings::Set(std::string_view key, std::string value) {
  std::lock_guard lock(mutex_);
  values_.insert_or_assign(std::string(key), std::move(value));
}

void BuildSettings::Clear() {
  std::lock_guard lock(mutex_);
  values_.clear();
  warned_.clear();
}

// Returns a copy, since another thread may replace the map as soon as the lock is released.
std::optional<std::string> BuildSettings::Find(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  if (it == values_.end()) {
    return std::nullopt;
  }
  return it->second;
}

std::string BuildSettings::Get(std::string_view key) const {
  if (std::optional<std::string> value = Find(key)) {
    return std::move(*value);
  }
  {
    // Find has already released the mutex, which is not recursive, so it is taken again here. The
    // emplace fails for a key already warned about, and the log call runs outside the lock.
    std::lock_guard lock(mutex_);
    if (!warned_.emplace(std::string(key), true).second) {
      return {};
    }
  }
  LogWarning("build setting \"{}\" is not set", key);
  return {};
}

std::int64_t BuildSettings::GetInt(std::string_view key, std::int64_t fallback) const {
  const std::optional<std::string> text = Find(key);
  if (!text) {
    return fallback;
  }
  std::int64_t value = 0;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, value);
  // The whole text must be consumed: "12px" and "12.5" stop early and give the fallback, as do
  // empty text and overflow.
  return ec == std::errc() && ptr == end ? value : fallback;
}

double BuildSettings::GetDouble(std::string_view key, double fallback) const {
  const std::optional<std::string> text = Find(key);
  if (!text || text->empty()) {
    return fallback;
  }
  std::istringstream in(*text);
  // The classic locale keeps '.' as the decimal point whatever the global locale is.
  in.imbue(std::locale::classic());
  double value = 0.0;
  in >> value;
  return in && in.eof() ? value : fallback;
}

std::optional<std::string> BuildSettings::RebaseUrl(std::string_view url, std::string_view base) {
  const std::optional<std::size_t> urlOrigin = OriginLength(url);
  const std::optional<std::size_t> baseOrigin = OriginLength(base);
  if (!urlOrigin || !baseOrigin || base.find_first_of("?#") != std::string_view::npos) {
    return std::nullopt;
  }
  while (base.ends_with('/')) {
    base.remove_suffix(1);
  }
  return std::string(base) + std::string(url.substr(*urlOrigin));
}

bool BuildSettings::RebaseUrls(std::string_view base, std::span<const std::string_view> sections) {
  // The probe address is valid, so a nullopt here can only come from base, and it is rejected
  // before any value changes.
  if (!RebaseUrl("http://host/", base)) {
    return false;
  }
  std::lock_guard lock(mutex_);
  for (auto& [key, value] : values_) {
    for (std::string_view section : sections) {
      // Requiring the dot keeps section "ad" from matching "ads.sdkKey"; the size test keeps that
      // index in range.
      const bool inSection =
          key.size() > section.size() && key.starts_with(section) && key[section.size()] == '.';
      if (!inSection) {
        continue;
      }
      if (std::optional<std::string> rebased = RebaseUrl(value, base)) {
        value = std::move(*rebased);
      }
    }
  }
  return true;
}

}  // namespace engine
