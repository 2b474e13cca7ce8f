#include "engine/net/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {
namespace {

template <typename Function>
void Find(void* library, const char* name, Function& out, std::string& error) {
  out = reinterpret_cast<Function>(dlsym(library, name));
  if (out == nullptr && error.empty()) {
    error = std::string("libcurl lacks ") + name;
  }
}

}  // namespace

std::shared_ptr<const CurlLibrary> CurlLibrary::Open(std::string& error) {
  std::shared_ptr<CurlLibrary> curl(new CurlLibrary());
  // Kept loaded once opened (RTLD_NODELETE): its global set-up is done once per run.
  curl->handle_ = dlopen(DG_CURL_SONAME, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (curl->handle_ == nullptr) {
    const char* reason = dlerror();
    error = std::string("cannot load " DG_CURL_SONAME ": ") + (reason != nullptr ? reason : "");
    return nullptr;
  }
  std::string missing;
  decltype(&::curl_global_init) globalInit = nullptr;
  Find(curl->handle_, "curl_global_init", globalInit, missing);
  Find(curl->handle_, "curl_easy_init", curl->easyInit, missing);
  Find(curl->handle_, "curl_easy_setopt", curl->easySetopt, missing);
  Find(curl->handle_, "curl_easy_perform", curl->easyPerform, missing);
  Find(curl->handle_, "curl_easy_getinfo", curl->easyGetinfo, missing);
  Find(curl->handle_, "curl_easy_cleanup", curl->easyCleanup, missing);
  Find(curl->handle_, "curl_easy_strerror", curl->easyStrerror, missing);
  if (!missing.empty()) {
    error = missing;
    return nullptr;
  }
  static std::once_flag once;
  std::call_once(once, [globalInit] { globalInit(CURL_GLOBAL_DEFAULT); });
  return curl;
}

CurlLibrary::~CurlLibrary() {
  if (handle_ != nullptr) {
    dlclose(handle_);
  }
}

}  // namespace engine
