#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/tags.h"
#include "engine/scene/asset.h"
#include "engine/scene/type_registry.h"

namespace engine {

/// The field types whose ops are templates of their own (type_registry.h, asset_database.h).
template <typename T>
struct ReadsThroughOps : std::false_type {};
template <typename T>
struct ReadsThroughOps<std::vector<T>> : std::true_type {};
template <typename T>
struct ReadsThroughOps<Ref<T>> : std::true_type {};
template <typename T>
struct ReadsThroughOps<std::shared_ptr<T>> : std::is_base_of<Asset, T> {};

/// The ops of a type, through its FieldCodec.
template <typename F>
const FieldOps& CodecFieldOps();

// Checked readers: every value taken from a file goes through one of these (or a FieldCodec
// built on them), so a wrong kind or an out-of-range value is a SerializationError naming
// what was expected, never a JSON library exception.
[[noreturn]] void ThrowExpected(const char* what, const Json& got);
/// A number that fits a float.
float ReadNumber(const Json& value);
/// An object or component id: a whole number.
std::int64_t ReadId(const Json& value);
/// A position in a list kept beside the file (clone externals): a whole number >= 0.
std::size_t ReadIndex(const Json& value);

/// A whole number that fits T.
template <typename T>
T ReadWholeNumber(const Json& v, const char* what) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    if (n <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return static_cast<T>(n);
    }
  } else if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    const bool fits =
        std::is_signed_v<T>
            ? n >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                  n <= static_cast<std::int64_t>(std::numeric_limits<T>::max())
            : n >= 0 && static_cast<std::uint64_t>(n) <= std::numeric_limits<T>::max();
    if (fits) {
      return static_cast<T>(n);
    }
  }
  ThrowExpected(what, v);
}

template <typename U>
void ReadEnumNumber(const Json& v, U& out) {
  out = ReadWholeNumber<U>(v, "a whole number (enumeration value)");
}

template <typename U>
void WriteEnumNumber(U value, Json& out) {
  out = value;
}

template <>
struct FieldCodec<bool> {
  static void Read(const Json& v, bool& out, ReadContext&) {
    if (!v.is_boolean()) {
      ThrowExpected("true or false", v);
    }
    out = v.get<bool>();
  }
  static Json Write(const bool& v, WriteContext&) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& v, T& out, ReadContext&) {
    out = ReadWholeNumber<T>(v, "a whole number in range");
  }
  static Json Write(const T& v, WriteContext&) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(const Json& v, T& out, ReadContext&) { out = static_cast<T>(ReadNumber(v)); }
  static Json Write(const T& v, WriteContext&) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void Read(const Json& v, T& out, ReadContext&) {
    std::underlying_type_t<T> number{};
    ReadEnumNumber(v, number);
    out = static_cast<T>(number);
  }
  static Json Write(const T& v, WriteContext&) { return static_cast<std::underlying_type_t<T>>(v); }
};

template <>
struct FieldCodec<std::string> {
  static void Read(const Json& v, std::string& out, ReadContext&) {
    if (!v.is_string()) {
      ThrowExpected("a string", v);
    }
    out = v.get<std::string>();
  }
  static Json Write(const std::string& v, WriteContext&) { return v; }
};

template <>
struct FieldCodec<Vector2> {
  static void Read(const Json& v, Vector2& out, ReadContext& ctx);
  static Json Write(const Vector2& v, WriteContext&) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vector3> {
  static void Read(const Json& v, Vector3& out, ReadContext& ctx);
  static Json Write(const Vector3& v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};

/// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  static void Read(const Json& v, Color& out, ReadContext& ctx);
  static Json Write(const Color& v, WriteContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <>
struct FieldCodec<Rect> {
  static void Read(const Json& v, Rect& out, ReadContext& ctx);
  static Json Write(const Rect& v, WriteContext&) {
    return Json::array({v.x, v.y, v.width, v.height});
  }
};

/// A layer mask is a number or a list of layer names.
template <>
struct FieldCodec<LayerMask> {
  static void Read(const Json& v, LayerMask& out, ReadContext& ctx);
  static Json Write(const LayerMask& v, WriteContext&) { return v.value; }
};

/// Lists, references and asset fields read and write through their ops, so a codec that
/// holds one (a skin's sprite list) reads it as a field does.
template <typename T>
struct FieldCodec<T, std::enable_if_t<ReadsThroughOps<T>::value>> {
  static void Read(const Json& v, T& out, ReadContext& ctx) {
    FieldOpsOf<T>::Get().read(v, &out, ctx);
  }
  static Json Write(const T& v, WriteContext& ctx) {
    Json out;
    FieldOpsOf<T>::Get().write(&v, out, ctx);
    return out;
  }
};

template <typename F>
const FieldOps& CodecFieldOps() {
  static const FieldOps ops{[](const Json& v, void* field, ReadContext& ctx) {
                              FieldCodec<F>::Read(v, *static_cast<F*>(field), ctx);
                            },
                            [](const void* field, Json& out, WriteContext& ctx) {
                              out = FieldCodec<F>::Write(*static_cast<const F*>(field), ctx);
                            }};
  return ops;
}

template <typename F, typename Enable>
const FieldOps& FieldOpsOf<F, Enable>::Get() {
  return CodecFieldOps<F>();
}

}  // namespace engine
