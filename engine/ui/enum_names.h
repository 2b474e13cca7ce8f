#pragma once

#include <string>
#include <utility>

#include "engine/scene/field_codecs.h"

namespace engine {

/// Reads an enumeration written as one of its names (or its number) from a scene file.
template <typename E, std::size_t N>
void ReadEnumName(const Json& v, E& out, const std::pair<E, const char*> (&names)[N]) {
  if (v.is_number_integer()) {
    const int value = v.get<int>();
    for (const auto& [e, name] : names) {
      if (static_cast<int>(e) == value) {
        out = e;
        return;
      }
    }
  } else if (v.is_string()) {
    const std::string text = v.get<std::string>();
    for (const auto& [e, name] : names) {
      if (text == name) {
        out = e;
        return;
      }
    }
  }
  std::string expected = "one of";
  for (const auto& [e, name] : names) {
    expected += std::string(" \"") + name + "\"";
  }
  throw SerializationError("expected " + expected + ", got " + v.dump());
}

/// The name of an enumeration value for writing.
template <typename E, std::size_t N>
Json WriteEnumName(E value, const std::pair<E, const char*> (&names)[N]) {
  for (const auto& [e, name] : names) {
    if (e == value) {
      return name;
    }
  }
  return static_cast<int>(value);
}

}  // namespace engine
