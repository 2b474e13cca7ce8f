/*
 * Supplies small value types for positions, colours and rectangles, and the free functions that
 * work on them. The types hold plain numbers and the functions keep no state, so calls have no
 * required order. Vector2 and Vector3 convert into each other implicitly, which lets 2D and 3D
 * positions mix in one expression. Interpolation does not clamp its factor, and equality compares
 * floats exactly.
 */
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

/// Degrees to radians and back.
inline constexpr float kDeg2Rad = 3.14159265358979f / 180.0f;
inline constexpr float kRad2Deg = 180.0f / 3.14159265358979f;

/// A 2D vector in world units (metres) or pixels, depending on use.
struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  constexpr Vector2& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vector2&) const = default;

  float Magnitude() const { return std::sqrt(x * x + y * y); }
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  Vector2 Normalized() const {
    const float m = Magnitude();
    // Vectors no longer than 1e-5 give zero instead of being divided by a length near 0; (3, 4)
    // has length 5 and gives (0.6, 0.8).
    return m > 1e-5f ? *this / m : Vector2{};
  }
  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
  // t is not clamped: from 2 to 6, t = 0.5 gives 4 and t = 1.5 gives 8.
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
};

constexpr Vector2 operator*(float s, Vector2 v) {
  return v * s;
}

/// A 3D vector; the game is 2D and uses z only for draw depth and scale.
struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
  // z becomes 0, so assigning a Vector2 to a Vector3 position loses its depth.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y) {}  // NOLINT: implicit like the design's math

  // The left operand decides: Vector2 + Vector3 drops z, while Vector3 + Vector2 keeps it.
  constexpr operator Vector2() const { return {x, y}; }  // NOLINT
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  constexpr bool operator==(const Vector3&) const = default;

  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  // Counts z as well: (0, 0, 0) to (3, 4, 12) is 13, while the Vector2 version gives 5.
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
};

/// A linear RGBA colour, each channel 0..1.
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  // Alpha blends like the other channels; a t outside 0..1 can push channels out of their range.
  static constexpr Color Lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
};

/// An axis-aligned rectangle: position of the lower-left corner and size.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr bool Contains(Vector2 p) const {
    // All four edges count as inside: Rect{1, 2, 3, 4} holds x from 1 to 4 and y from 2 to 6. A
    // negative size holds no point.
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  constexpr bool operator==(const Rect&) const = default;
};

/// Rotates v by the given angle in degrees, counter-clockwise.
inline Vector2 Rotate(Vector2 v, float degrees) {
  if (degrees == 0.0f) {
    return v;  // most objects are not turned: no sine and cosine for them
  }
  const float c = std::cos(degrees * kDeg2Rad);
  const float s = std::sin(degrees * kDeg2Rad);
  // Turning (1, 0) by 90 degrees has c near 0 and s = 1, so the result is about (0, 1).
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

inline constexpr float Clamp(float v, float lo, float hi) {
  // The lower bound is tested first, so it wins for a v below it even if lo exceeds hi; NaN passes
  // through unchanged.
  return v < lo ? lo : (v > hi ? hi : v);
}
inline constexpr float Clamp01(float v) {
  return Clamp(v, 0.0f, 1.0f);
}
inline constexpr float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

}  // namespace engine
