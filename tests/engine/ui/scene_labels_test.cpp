/*
 * Checks label drawing in two stages. The first tests hand parsed object lists to ShownLabelsOf
 * and compare what is left, flattened by Outline into indented lines. The last one writes scene
 * files to a temporary folder, names them in the build list and has the UI system draw one scene's
 * labels ahead. It follows the work from outside through three values: the number of root objects,
 * preparingSceneLabels and the number of runs the font cache keeps.
 */
#include "engine/ui/scene_labels.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/scene_manager.h"
#include "engine/testing/temp_data_folder.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/ui_test_world.h"

namespace engine {
namespace {

/// Names of an object list's objects, depth first, each with its component types.
std::vector<std::string> Outline(const Json& objects) {
  // Each level puts two spaces before the lines its children returned, so a grandchild ends up
  // with four.
  std::vector<std::string> out;
  for (const Json& o : objects) {
    std::string line = o.value("name", "?") + (o.value("active", true) ? "" : " (hidden)") + ":";
    // The const operator[] of nlohmann::json needs the key to exist, so every object in the result
    // must carry "components" and "children", even Title, which has no children in the input.
    for (const Json& c : o["components"]) {
      line += " " + c["type"].get<std::string>();
    }
    out.push_back(line);
    for (const std::string& child : Outline(o["children"])) {
      out.push_back("  " + child);
    }
  }
  return out;
}

// A scene of a manager, a canvas with a shown page (a titled panel with a button, an image
// without words, a label set off in the file) and a second canvas without a word on it.
TEST(ShownLabelsOf, KeepsWhatPlacesAndDrawsTheShownLabelsOnly) {
  const Json scene = Json::parse(R"([
    {"name": "Manager", "components": [{"type": "HomeManager", "shop": {"id": 3}}]},
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"},
                                      {"type": "Text", "text": "ON THE ROOT"}],
     "children": [
       {"name": "Page", "components": [{"type": "RectTransform"}, {"type": "Image"}],
        "children": [
          {"name": "Title", "components": [{"type": "RectTransform"},
                                           {"type": "Text", "text": "HELLO"}]},
          {"name": "Play", "components": [{"type": "RectTransform"}, {"type": "Button"},
                                          {"type": "VerticalLayoutGroup"}],
           "children": [{"name": "Label", "components": [{"type": "RectTransform"},
                                                         {"type": "Text", "text": "PLAY"}]}]},
          {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
          {"name": "Off", "active": false,
           "components": [{"type": "RectTransform"}, {"type": "Text", "text": "LATER"}]}
        ]}
     ]},
    {"name": "Pictures", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
     "children": [{"name": "Picture", "components": [{"type": "Image"}]}]}
  ])");
  // Page is active in the input but comes back hidden. Play loses its Button and keeps the layout
  // group, which places its label; the Canvas loses its own Text. Manager, Icon, Off and Pictures
  // are gone altogether.
  const std::vector<std::string> expected = {
      "Canvas: RectTransform Canvas",    "  Page (hidden): RectTransform",
      "    Title: RectTransform Text",   "    Play: RectTransform VerticalLayoutGroup",
      "      Label: RectTransform Text",
  };
  EXPECT_EQ(Outline(ShownLabelsOf(scene)), expected);
}

// Covers null, an object in place of a list, a list of non-objects, and an object whose components
// are a number.
TEST(ShownLabelsOf, ReadsNothingFromWhatIsNotAnObjectList) {
  for (const char* text : {"null", "{}", "[1, \"two\", null]", "[{\"components\": 7}]"}) {
    EXPECT_EQ(Outline(ShownLabelsOf(Json::parse(text))), std::vector<std::string>{}) << text;
  }
}

// Another scene's labels drawn ahead from its file: kept by the label cache, the copy that
// drew them gone once they are drawn; a scene that cannot be read is refused, nothing built.
TEST(PrepareSceneLabels, DrawsAScenesLabelsIntoTheCacheAndDropsTheCopy) {
  test::UiTestWorld world(270, 480);
  if (world.ui().fonts().regularFile().empty()) {
    GTEST_SKIP() << "no UI font installed (fonts-comfortaa or fonts-dejavu-core)";
  }
  testing::TempDataFolder folder{"scene-labels"};
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before any scene is read.
  std::ofstream(folder / "menu.json") << R"({"objects": [
    {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
     "children": [{"name": "Title", "components": [
       {"type": "RectTransform", "sizeDelta": [600, 200]},
       {"type": "Text", "text": "HELLO"}]}]}]})";
  // Cut off inside the list, so it does not parse. "Missing" below names a file that is not
  // written, and "Unknown" is not in the build list: three different ways to be refused.
  std::ofstream(folder / "broken.json") << R"({"objects": [)";
  engine::Scenes(world.engine())
      .SetBuildList({{"Menu", (folder / "menu.json").string(), {}},
                     {"Broken", (folder / "broken.json").string(), {}},
                     {"Missing", (folder / "missing.json").string(), {}}});
  world.RunFrames(3);
  const std::size_t roots = world.engine().roots().size();
  const std::size_t runs = world.ui().fonts().runsKept();

  for (const char* refused : {"Broken", "Missing", "Unknown"}) {
    EXPECT_FALSE(world.ui().PrepareSceneLabels(refused)) << refused;
    EXPECT_EQ(world.engine().roots().size(), roots) << refused;
    EXPECT_FALSE(world.ui().preparingSceneLabels()) << refused;
  }
  ASSERT_TRUE(world.ui().PrepareSceneLabels("Menu"));
  EXPECT_EQ(world.engine().roots().size(), roots + 1);
  EXPECT_TRUE(world.ui().preparingSceneLabels());
  // The limit of ten frames lets a preparation that never ends fail at the check below instead of
  // hanging the test.
  for (int frame = 0; frame < 10 && world.ui().preparingSceneLabels(); ++frame) {
    world.RunFrames(1);
  }
  EXPECT_FALSE(world.ui().preparingSceneLabels());
  world.RunFrames(1);
  EXPECT_EQ(world.engine().roots().size(), roots) << "the copy is gone";
  // "HELLO" is the only text in menu.json, hence exactly one run more, and it has to outlive the
  // copy that drew it.
  EXPECT_EQ(world.ui().fonts().runsKept(), runs + 1) << "HELLO is kept";
}

}  // namespace
}  // namespace engine
