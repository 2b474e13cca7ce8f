/*
 * Keeps the tag list and the layer names, filled first with built-ins by the constructor and then
 * from a JSON settings file. LoadFile feeds AddTag and SetLayerName, so entries from the file obey
 * the same rules as calls from code. Layer lookups scan the slots in index order, and GetMask
 * turns names into bits through the registry of the current engine.
 */
#include "engine/core/tags.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr std::array<std::string_view, 7> kBuiltInTags = {
    "Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};

}  // namespace

TagRegistry::TagRegistry() {
  for (std::string_view t : kBuiltInTags) {
    tags_.emplace_back(t);
  }
  // Slots 3, 6 and 7 stay empty, so SetLayerName can still claim them.
  layers_[0] = "Default";
  layers_[1] = "TransparentFX";
  layers_[2] = "Ignore Raycast";
  layers_[4] = "Water";
  layers_[5] = "UI";
}

void TagRegistry::AddTag(std::string_view tag) {
  if (!HasTag(tag)) {
    tags_.emplace_back(tag);
  }
}

bool TagRegistry::HasTag(std::string_view tag) const {
  return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

bool TagRegistry::SetLayerName(int layer, std::string_view name) {
  if (layer < 0 || layer >= kLayerCount) {
    return false;
  }
  // A named slot accepts only its own name again: loading the same settings twice succeeds, while
  // renaming "Water" in slot 4 fails.
  if (!layers_[layer].empty() && layers_[layer] != name) {
    return false;
  }
  layers_[layer] = std::string(name);
  return true;
}

int TagRegistry::NameToLayer(std::string_view name) const {
  for (int i = 0; i < kLayerCount; ++i) {
    // Empty slots are skipped so that an empty name gives -1 and not the first unnamed slot.
    if (!layers_[i].empty() && layers_[i] == name) {
      return i;
    }
  }
  return -1;
}

const std::string& TagRegistry::LayerToName(int layer) const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kEmpty;
  return layer >= 0 && layer < kLayerCount ? layers_[layer] : kEmpty;
}

bool TagRegistry::LoadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    LogError("tag settings '{}': cannot open the file", path);
    return false;
  }
  // The false argument turns parse exceptions off; a syntax error gives a discarded value instead,
  // which the next test catches.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    LogError("tag settings '{}': not a JSON object", path);
    return false;
  }
  const nlohmann::json tags = doc.value("tags", nlohmann::json::array());
  const nlohmann::json layers = doc.value("layers", nlohmann::json::object());
  for (const auto& tag : tags) {
    if (tag.is_string()) {
      AddTag(tag.get<std::string>());
    }
  }
  for (const auto& [slot, name] : layers.items()) {
    const int layer = std::atoi(slot.c_str());
    if (!name.is_string() || !SetLayerName(layer, name.get<std::string>())) {
      LogError("tag settings '{}': layer slot '{}' is invalid or taken", path, slot);
      return false;
    }
  }
  return true;
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  LayerMask mask{0};
  for (std::string_view name : names) {
    const int layer = Engine::Current().tags().NameToLayer(name);
    if (layer >= 0) {
      // "Default" and "UI" set bits 0 and 5, which makes the mask 33.
      mask.value |= 1u << layer;
    }
  }
  return mask;
}

}  // namespace engine
