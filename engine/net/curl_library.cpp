#include "engine/net/curl_library_internal.h"

#include <mutex>

namespace engine {
namespace {

constexpr const char* kLacking = "libcurl lacks";

}  // namespace

std::shared_ptr<const CurlLibrary> CurlLibrary::Open(std::string& error) {
  std::shared_ptr<CurlLibrary> curl(new CurlLibrary());
  // Kept loaded once opened: its global set-up is done once per run.
  std::string missing;
  if (!curl->library_.Open(DG_CURL_SONAME, missing)) {
    error = missing;
    return nullptr;
  }
  decltype(&::curl_global_init) globalInit = nullptr;
  curl->library_.Find("curl_global_init", globalInit, kLacking, missing);
  curl->library_.Find("curl_easy_init", curl->easyInit, kLacking, missing);
  curl->library_.Find("curl_easy_setopt", curl->easySetopt, kLacking, missing);
  curl->library_.Find("curl_easy_perform", curl->easyPerform, kLacking, missing);
  curl->library_.Find("curl_easy_getinfo", curl->easyGetinfo, kLacking, missing);
  curl->library_.Find("curl_easy_cleanup", curl->easyCleanup, kLacking, missing);
  curl->library_.Find("curl_easy_strerror", curl->easyStrerror, kLacking, missing);
  // Checked once after all the lookups and before globalInit is called, since any of the pointers
  // may still be null here.
  if (!missing.empty()) {
    error = missing;
    return nullptr;
  }
  // Shared by all calls of Open: threads that arrive together wait here until the first has
  // finished the set-up, so none gets a table too early.
  static std::once_flag once;
  std::call_once(once, [globalInit] { globalInit(CURL_GLOBAL_DEFAULT); });
  return curl;
}

}  // namespace engine
