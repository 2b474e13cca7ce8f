#include "internal_sdk/cache_path.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include <fmt/format.h>

namespace RirozoveSDK {

namespace {

constexpr char kReplacement = '_';
constexpr std::size_t kHashChars = 16;

// A space is harmless in a file name, and names like "Moth Lantern" keep their own.
bool IsSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == ' ';
}

std::string Clean(std::string_view text) {
  std::string out(text);
  // Works byte by byte, so the length stays the same and a two-byte UTF-8 letter becomes two
  // underscores.
  for (char& c : out) {
    if (!IsSafe(c)) {
      c = kReplacement;
    }
  }
  return out;
}

// FNV-1a: stable across runs and builds, so a cut name names the same file next time.
std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

bool OnlyDots(std::string_view name) {
  return name.find_first_not_of('.') == std::string_view::npos;
}

// Component-wise, so "/cache-old/x" is not taken to lie in "/cache".
bool IsDirectChild(const std::filesystem::path& folder, const std::filesystem::path& file) {
  return !file.filename().empty() && file.parent_path() == folder;
}

}  // namespace

std::string CachePath::SafeName(std::string_view text, std::string_view extension) {
  const std::string ext = Clean(extension).substr(0, kMaxNameBytes / 4);
  std::string stem = Clean(text);
  if (OnlyDots(stem + ext)) {
    stem.assign(std::max<std::size_t>(stem.size(), 1), kReplacement);
  }
  // Whatever had to change gets a hash of the whole text: names that clean or cut alike
  // (two names of one length in another script, two long names that share their start)
  // still name two files.
  const std::size_t room = kMaxNameBytes - ext.size();
  if (stem != text || stem.size() > room) {
    const std::string hash = fmt::format("-{:0{}x}", Fnv1a(text), kHashChars);
    stem = stem.substr(0, std::min(stem.size(), room - hash.size())) + hash;
  }
  return stem + ext;
}

std::optional<std::filesystem::path> CachePath::Resolve(const std::filesystem::path& folder,
                                                        std::string_view name, std::string& error) {
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    error = "the cache file name is empty or holds a NUL byte";
    return std::nullopt;
  }
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::weakly_canonical(folder, ec);
  if (ec || folder.empty()) {
    error = "the cache folder cannot be resolved: " + (ec ? ec.message() : "no folder");
    return std::nullopt;
  }
  // An absolute name replaces base in this join and ".." is kept as it is; both show up only in
  // the comparison after resolving.
  const std::filesystem::path joined = base / std::filesystem::path(name);
  // A dangling link resolves to itself, yet a write through it lands wherever it points.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(joined, ec))) {
    error = "the cache file is a symbolic link";
    return std::nullopt;
  }
  const std::filesystem::path file = std::filesystem::weakly_canonical(joined, ec);
  if (ec) {
    error = "the cache file cannot be resolved: " + ec.message();
    return std::nullopt;
  }
  if (!IsDirectChild(base, file)) {
    error = "the cache file name \"" + Clean(name).substr(0, kMaxNameBytes) +
            "\" leaves the cache folder";
    return std::nullopt;
  }
  return file;
}

std::optional<std::filesystem::path> CachePath::For(const std::filesystem::path& folder,
                                                    std::string_view text,
                                                    std::string_view extension,
                                                    std::string& error) {
  return Resolve(folder, SafeName(text, extension), error);
}

}  // namespace RirozoveSDK
