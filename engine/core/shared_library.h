#pragma once

#include <string>

namespace engine {

/// A system library opened at run time instead of linked, kept loaded for the rest of the
/// run once opened (unloading it between two uses would only make the next use load it
/// again). Failures leave their reason in error, the first failure only.
class SharedLibrary {
 public:
  /// Opens file (a soname); false when it cannot be opened.
  bool Open(const char* file, std::string& error);
  /// Sets out to the library's entry point name; a missing one is put in error after
  /// lacking ("libcurl lacks").
  template <typename Function>
  void Find(const char* name, Function& out, const char* lacking, std::string& error) const {
    out = reinterpret_cast<Function>(Address(name));
    if (out == nullptr && error.empty()) {
      error = std::string(lacking) + " " + name;
    }
  }

  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

 private:
  void* Address(const char* name) const;

  void* handle_ = nullptr;
};

}  // namespace engine
