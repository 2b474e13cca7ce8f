/*
 * Gives storage tests a scratch folder that lives as long as its TempDir object, plus two helpers
 * that read and write whole files as raw bytes.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

namespace engine::testing {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    // Two random numbers make a clash unlikely; create_directories accepts a folder that already
    // exists, so a clash would go unnoticed.
    path_ = std::filesystem::temp_directory_path() /
            ("dg-storage-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;  // best effort: a leftover temporary folder harms nothing
    // The overload with an error_code does not throw on a failed removal; an exception leaving a
    // destructor would end the program.
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& file) {
  // Binary mode keeps line endings as they are. A file that cannot be opened reads as an empty
  // string.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace engine::testing
