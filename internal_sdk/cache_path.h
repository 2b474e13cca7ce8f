#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace RirozoveSDK {

/// File names for the SDK's caches made from remote text (a game's name, a video's hash),
/// and their place in a cache folder. Remote text decides only which file inside the folder
/// is used: never a folder, a special name or a place outside it.
class CachePath {
 public:
  /// Longest name SafeName returns, in bytes: well under every file system's limit.
  static constexpr std::size_t kMaxNameBytes = 128;

  /// A file name for text + extension. ASCII letters, digits, ' ', '-', '_' and '.' stay;
  /// every other byte becomes '_', and a name made only of dots (or nothing) becomes
  /// underscores. A name that changed, or is too long for kMaxNameBytes (and is cut), ends
  /// in a hash of the whole text, so two texts never share a name by cleaning or cutting;
  /// a text that needs neither is its own name. The extension (".mp4") is cleaned the same
  /// way and always kept.
  static std::string SafeName(std::string_view text, std::string_view extension = {});

  /// folder / name when that names a file directly inside folder, after resolving "..",
  /// symbolic links of existing parts and absolute names; otherwise nullopt with the reason
  /// in error. A name that is itself a symbolic link is refused, wherever it points. The
  /// folder need not exist yet.
  static std::optional<std::filesystem::path> Resolve(const std::filesystem::path& folder,
                                                      std::string_view name, std::string& error);

  /// Resolve(folder, SafeName(text, extension)): the cache file for remote text.
  static std::optional<std::filesystem::path> For(const std::filesystem::path& folder,
                                                  std::string_view text, std::string_view extension,
                                                  std::string& error);
};

}  // namespace RirozoveSDK
