#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

#include "engine/core/shared_library.h"

namespace engine {

/// libcurl, opened by the first transfer instead of linked: linked, it and the TLS, LDAP,
/// SSH and RTMP libraries it pulls in are mapped and relocated at start-up by every run,
/// though the first level makes no request. Once opened it stays for the rest of the run
/// (and is set up once), so later transfers find it at once.
class CurlLibrary {
 public:
  /// The library with every entry point the transfers call, globally initialised; nullptr
  /// with the loader's reason in error when it cannot be opened. Safe on any thread.
  static std::shared_ptr<const CurlLibrary> Open(std::string& error);

  // Named apart from libcurl's own: its header turns curl_easy_setopt( into a checking macro.
  decltype(&::curl_easy_init) easyInit = nullptr;
  decltype(&::curl_easy_setopt) easySetopt = nullptr;
  decltype(&::curl_easy_perform) easyPerform = nullptr;
  decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
  decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
  decltype(&::curl_easy_strerror) easyStrerror = nullptr;

 private:
  CurlLibrary() = default;

  SharedLibrary library_;
};

}  // namespace engine
