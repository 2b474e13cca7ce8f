#pragma once

#include <filesystem>
#include <string>

#include "engine/tasks/tasks.h"

namespace RirozoveSDK {

/// How the SDK's video caches (house ads and cross-promotion) fill a file in the data
/// folder: the download goes into a temporary beside the file, created new under a fresh
/// name (never opened through a link planted there), held locked while it fills and renamed
/// over the file once complete, so a failed or cut download never leaves a partial file
/// under the file's own name.
class CacheFile {
 public:
  /// What every temporary of path starts with; a random suffix follows.
  static std::string TemporaryPrefix(const std::filesystem::path& path);

  /// Downloads url into path as above. Temporaries of path that no download holds (left by
  /// a crash or a quit) are removed first. Throws DownloadError (the temporary removed) when
  /// the transfer, the temporary or the rename fails, or when path is a link.
  static engine::Tasks::Awaitable<void> Download(std::string url, std::filesystem::path path);

  /// Removes the temporaries of path that no download holds; returns how many. Blocking:
  /// call it from a worker.
  static int RemoveStaleTemporaries(const std::filesystem::path& path);
};

}  // namespace RirozoveSDK
