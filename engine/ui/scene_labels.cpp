#include "engine/ui/scene_labels.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>

namespace engine {
namespace {

// What places a label and draws it; scripts, images and buttons stay out.
constexpr std::string_view kLabelLayout[] = {"RectTransform", "Canvas", "Text",
                                             "VerticalLayoutGroup", "GridLayoutGroup"};

bool Kept(const Json& component) {
  if (!component.is_object() || !component.contains("type") || !component["type"].is_string()) {
    return false;
  }
  const std::string& type = component["type"].get_ref<const std::string&>();
  return std::find(std::begin(kLabelLayout), std::end(kLabelLayout), type) !=
         std::end(kLabelLayout);
}

bool ActiveInFile(const Json& object) {
  const auto active = object.find("active");
  return active == object.end() || !active->is_boolean() || active->get<bool>();
}

/// The object with its kept components and children, or null when no label is at or below it.
Json Filter(const Json& object) {
  if (!object.is_object() || !ActiveInFile(object)) {
    return nullptr;
  }
  Json kept = object;
  kept["components"] = Json::array();
  bool label = false;
  if (const auto components = object.find("components");
      components != object.end() && components->is_array()) {
    for (const Json& c : *components) {
      if (Kept(c)) {
        label = label || c["type"] == "Text";
        kept["components"].push_back(c);
      }
    }
  }
  kept["children"] = Json::array();
  if (const auto children = object.find("children");
      children != object.end() && children->is_array()) {
    for (const Json& child : *children) {
      if (Json filtered = Filter(child); !filtered.is_null()) {
        kept["children"].push_back(std::move(filtered));
      }
    }
  }
  if (!label && kept["children"].empty()) {
    return nullptr;
  }
  return kept;
}

}  // namespace

Json ShownLabelsOf(const Json& objects) {
  Json roots = Json::array();
  if (!objects.is_array()) {
    return roots;
  }
  for (const Json& object : objects) {
    Json root = Filter(object);
    if (root.is_null()) {
      continue;
    }
    // The roots come on (their canvases register) and show nothing: a root's own label
    // would show.
    Json& components = root["components"];
    components.erase(std::remove_if(components.begin(), components.end(),
                                    [](const Json& c) { return c["type"] == "Text"; }),
                     components.end());
    for (Json& child : root["children"]) {
      child["active"] = false;
    }
    roots.push_back(std::move(root));
  }
  return roots;
}

}  // namespace engine
