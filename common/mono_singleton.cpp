/*
 * Builds a singleton's object name from its demangled type name, falling back to the raw type name
 * if demangling fails.
 */
#include "common/mono_singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Assets::Scripts::Common {

std::string SingletonObjectName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates with malloc, so the buffer must go back through free.
  const std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return std::string("(singleton) ") + (status == 0 && readable ? readable.get() : type.name());
}

}  // namespace Assets::Scripts::Common
