#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The project's tags and its 32 named layers. Engine built-ins are always present; the
/// project adds its own from a settings file at start-up.
class TagRegistry {
 public:
  static constexpr int kLayerCount = 32;

  TagRegistry();

  void AddTag(std::string_view tag);
  bool HasTag(std::string_view tag) const;
  const std::vector<std::string>& tags() const { return tags_; }

  /// Names a layer slot; returns false when the slot is out of range or taken by another name.
  bool SetLayerName(int layer, std::string_view name);
  /// The layer's index, or -1 when no layer has this name.
  int NameToLayer(std::string_view name) const;
  const std::string& LayerToName(int layer) const;

  /// Reads {"tags": [...], "layers": {"8": "OnDraw", ...}}; logs and returns false on error.
  bool LoadFile(const std::string& path);

 private:
  std::vector<std::string> tags_;
  std::array<std::string, kLayerCount> layers_;
};

/// A set of layers as a bit mask.
struct LayerMask {
  std::uint32_t value = 0xFFFFFFFFu;

  static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
  static constexpr LayerMask Nothing() { return {0u}; }
  static constexpr LayerMask Of(int layer) { return {1u << layer}; }
  /// The mask of the named layers in the running engine; unknown names are ignored.
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
  constexpr bool Contains(int layer) const { return (value >> layer) & 1u; }
  constexpr bool operator==(const LayerMask&) const = default;
};

}  // namespace engine
