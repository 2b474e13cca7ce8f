/*
 * Makes a uniquely named folder in the constructor and deletes it in the destructor, so the
 * object's lifetime is the folder's.
 */
#include "engine/testing/temp_data_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace engine::testing {

TempDataFolder::TempDataFolder(std::string_view label) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("dg-" + std::string(label) + "-XXXXXX")).string();
  // mkdtemp overwrites the X's in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a folder " + pattern);
  }
  path_ = pattern;
}

TempDataFolder::~TempDataFolder() {
  std::error_code ignored;  // a leftover temporary folder harms nothing
  std::filesystem::remove_all(path_, ignored);
}

void TempDataFolder::Clear() const {
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    // A failed removal throws here, unlike in the destructor.
    std::filesystem::remove_all(entry.path());
  }
}

}  // namespace engine::testing
