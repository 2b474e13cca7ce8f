#pragma once

#include <filesystem>
#include <string_view>

namespace engine::testing {

/// A folder of one's own under the system's temporary folder, removed with everything in it.
/// Tests run as parallel processes and tests of one process share names, so the system
/// makes the name unique.
class TempDataFolder {
 public:
  /// label shows in the folder's name, to tell leftovers apart.
  explicit TempDataFolder(std::string_view label = "test");
  ~TempDataFolder();
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const {
    return path_ / relative;
  }
  /// Removes everything inside, keeping the folder.
  void Clear() const;

 private:
  std::filesystem::path path_;
};

}  // namespace engine::testing
