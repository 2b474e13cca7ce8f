/*
 * Wraps dlopen, dlsym and dlclose: Address returns null until Open has succeeded, and the
 * destructor gives the handle back.
 */
#include "engine/core/shared_library.h"

#include <dlfcn.h>

namespace engine {

bool SharedLibrary::Open(const char* file, std::string& error) {
  // RTLD_NODELETE keeps the library mapped after dlclose, so addresses already looked up outlive
  // this object.
  handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle_ == nullptr && error.empty()) {
    const char* reason = dlerror();
    error = std::string("cannot load ") + file + ": " + (reason != nullptr ? reason : "unknown");
  }
  return handle_ != nullptr;
}

void* SharedLibrary::Address(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) {
    dlclose(handle_);
  }
}

}  // namespace engine
