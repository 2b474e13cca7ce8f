// The designer keys of development runs, pressed in the real game scene: F5 reads the level
// file again and restarts the level, F6 writes the last stroke into the file as its proof.
#include "game/level_dev_tools.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/prefab.h"
#include "engine/testing/headless_engine.h"
#include "game/level_solution.h"
#include "tests/game/level_fixture.h"

namespace game_test {
namespace {

// Binary mode keeps line endings as they are, so comparisons are byte for byte. A file that cannot
// be opened reads as an empty string.
std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the whole text is on disk before
  // the next key press reads it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Replaces the first match only. When from is not found, the test is marked as failed and the text
// comes back unchanged; EXPECT is used because ASSERT cannot return from a function with a result.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

/// The game on a copy of the first level's file, so the keys change the copy.
class DevKeys : public LevelFixture {
 protected:
  void PlayCopy(bool dev) {
    levelFile = dataDir / "level_copy.json";
    std::filesystem::copy_file(engine::Assets(engine()).Resolve("levels/level_001.json"),
                               levelFile);
    // Kept as the baseline that later edits start from and that the file is compared with after
    // F6.
    original = ReadText(levelFile);
    // Set before Play, so the level comes up with the development mode already decided.
    engine().SetDevelopmentBuild(dev);
    Play([&](GameDataManager& data) {
      data.currentLevel = 0;
      data.levelData->level[0] = engine::Assets(engine()).Load<engine::Prefab>(levelFile.string());
    });
    ASSERT_TRUE(controller().currentLevel);
  }

  // The key is held for one frame and released for another, so pressing the same key again later
  // counts as a new press.
  void Press(engine::Key key) {
    h().input().PushKeyDown(key);
    h().RunFrames(1);
    h().input().PushKeyUp(key);
    h().RunFrames(1);
  }

  // The restart may leave a moment without a controller or a level. An empty name then lets
  // RunUntil keep polling instead of following a null reference.
  std::string LevelName() {
    return GameController::instance && controller().currentLevel
               ? controller().currentLevel->gameObject().name()
               : std::string();
  }

  std::filesystem::path levelFile;
  std::string original;
};

TEST_F(DevKeys, F5ReadsTheLevelFileAgainAndRestartsTheLevel) {
  PlayCopy(true);
  // The bracket matters: "Level1(" matches the Level1(Clone) of the unedited file but not
  // Level1Edited(Clone).
  ASSERT_TRUE(LevelName().starts_with("Level1(")) << LevelName();
  WriteText(levelFile, Replaced(original, "\"Level1\"", "\"Level1Edited\""));
  // There is no Up here, so the stroke is still in progress when F5 arrives and the restart has
  // something to discard.
  h().Touch().DownAt({-3.0f, 4.0f}).MoveTo({-1.0f, 4.0f}, 10);
  RunTouches();
  ASSERT_TRUE(drawing().isBeginDrawOnTouch);

  Press(engine::Key::F5);
  ASSERT_TRUE(h().RunUntil([&] { return LevelName().starts_with("Level1Edited"); }, 10));
  // A fresh attempt: nothing drawn, still drawing.
  EXPECT_EQ(controller().currentState, GameController::STATE::DRAWING);
  EXPECT_FALSE(drawing().isBeginDrawOnTouch);
  EXPECT_EQ(controller().levelIndex, 0);
}

TEST_F(DevKeys, F5KeepsTheLevelWhenTheFileIsBroken) {
  PlayCopy(true);
  engine::GameObject* level = &controller().currentLevel->gameObject();
  // The JSON is cut off after the key, so parsing must fail.
  WriteText(levelFile, "{\"root\": ");
  engine::testing::LogCapture log;
  Press(engine::Key::F5);
  h().RunFrames(5);
  // The same address means that the running level was left in place, not built again from old
  // data.
  EXPECT_EQ(&controller().currentLevel->gameObject(), level);
  // Exactly one message after several more frames shows that the failed read is not retried on
  // each frame.
  EXPECT_EQ(log.Count("could not be read again"), 1);
  // The next good version loads.
  WriteText(levelFile, Replaced(original, "\"Level1\"", "\"Level1Fixed\""));
  Press(engine::Key::F5);
  EXPECT_TRUE(h().RunUntil([&] { return LevelName().starts_with("Level1Fixed"); }, 10));
}

TEST_F(DevKeys, TheKeysDoNothingOutsideDevelopmentRuns) {
  PlayCopy(false);
  engine::GameObject* level = &controller().currentLevel->gameObject();
  // With the file changed and a stroke drawn, either key would have a visible effect if it worked:
  // F5 would rename the level and F6 would rewrite the file.
  WriteText(levelFile, Replaced(original, "\"Level1\"", "\"Level1Edited\""));
  h().Touch().DownAt({-3.0f, 4.0f}).MoveTo({-1.0f, 4.0f}, 10).Up();
  RunTouches();
  Press(engine::Key::F5);
  Press(engine::Key::F6);
  h().RunFrames(5);
  EXPECT_EQ(&controller().currentLevel->gameObject(), level);
  EXPECT_EQ(ReadText(levelFile), Replaced(original, "\"Level1\"", "\"Level1Edited\""));
}

TEST_F(DevKeys, F6WritesTheLastStrokeWithItsStarsAndLeavesTheRestOfTheFile) {
  PlayCopy(true);
  h().Touch().DownAt({-3.0f, 4.0f}).MoveTo({-1.0f, 4.5f}, 20).MoveTo({1.5f, 3.0f}, 20).Up();
  RunTouches();
  // Guards the comparisons further down, which would say little about a stroke of just a few
  // points.
  ASSERT_GT(drawing().lastStroke.size(), 10u);
  // Read before the keys are pressed, because F5 begins a new attempt later in this test.
  const int stars = controller().Star();
  Press(engine::Key::F6);

  const std::string saved = ReadText(levelFile);
  const engine::Json json = engine::Json::parse(saved);
  const engine::Json* solution = nullptr;
  for (const engine::Json& c : json["root"]["components"]) {
    if (c.value("type", "") == "LevelSolution") {
      solution = &c;
    }
  }
  ASSERT_NE(solution, nullptr);
  EXPECT_EQ((*solution)["solutionStars"].get<int>(), stars);
  // The file holds the thinned stroke rather than each recorded point, so the expectation goes
  // through the same thinning.
  const std::vector<Vector2> expected = LevelDevTools::Thinned(drawing().lastStroke);
  const engine::Json& points = (*solution)["solution"];
  ASSERT_EQ(points.size(), expected.size());
  // The stroke starts once the finger has moved a little; it ends where the finger lifts,
  // give or take the pen's lag behind the finger (it follows through the physics steps):
  // less than the finger's travel in one frame.
  constexpr float kEndLag = 0.15f;
  EXPECT_NEAR(points.front()[0].get<float>(), -3.0f, 0.15f);
  EXPECT_NEAR(points.back()[0].get<float>(), 1.5f, kEndLag);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Coordinates are written with two decimals, which moves a value by up to 0.005; the rest is
    // room for float error.
    EXPECT_NEAR(points[i][0].get<float>(), expected[i].x, 0.006f);
    EXPECT_NEAR(points[i][1].get<float>(), expected[i].y, 0.006f);
  }
  // Every other line is as it was, in order; no written line runs past the width.
  std::istringstream before(original);
  std::string line;
  std::size_t from = 0;
  while (std::getline(before, line)) {
    // Skips the lines of both "solution" and "solutionStars", the two values that F6 may change.
    if (line.find("solution") != std::string::npos) {
      continue;
    }
    // Searching from the end of the previous match makes the order count: a line that moved up is
    // no longer found.
    const std::size_t at = saved.find(line + "\n", from);
    ASSERT_NE(at, std::string::npos) << "lost or moved: " << line;
    from = at + line.size();
  }
  std::istringstream after(saved);
  while (std::getline(after, line)) {
    EXPECT_LE(line.size(), static_cast<std::size_t>(LevelDevTools::kLineWidth)) << line;
  }
  // The written proof plays back from the file like any level's.
  Press(engine::Key::F5);
  // The restart takes some frames, so both the controller and its level are awaited before they
  // are used.
  ASSERT_TRUE(
      h().RunUntil([&] { return GameController::instance && controller().currentLevel; }, 10));
  h().RunFrames(1);
  const auto* reloaded = controller().currentLevel->gameObject().GetComponent<LevelSolution>();
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(reloaded->solution.size(), expected.size());
  EXPECT_EQ(reloaded->solutionStars, stars);
}

TEST_F(DevKeys, F6WithoutAStrokeChangesNothing) {
  PlayCopy(true);
  engine::testing::LogCapture log;
  Press(engine::Key::F6);
  EXPECT_EQ(ReadText(levelFile), original);
  EXPECT_EQ(log.Count("no stroke drawn yet"), 1);
}

// startLevel counts from 1 and 0 means that none was asked for, so 5 opens index 4. A number past
// the last level logs one error and falls back to the saved level, which is index 0 here.
struct StartCase {
  const char* name;
  int startLevel;
  int expectedIndex;
  int errors;
};

class StartLevel : public LevelFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartLevel, OpensTheAskedLevelInsteadOfTheSavedOne) {
  // As the host does for --level: set on the boot scene's holder before its first frame.
  ASSERT_TRUE(engine::Scenes(engine()).LoadSceneNow(0));
  ASSERT_NE(GameDataManager::instance.Get(), nullptr);
  GameDataManager::instance->startLevel = GetParam().startLevel;
  // Capturing starts before the first frame, so an error about the asked level is counted wherever
  // on the way to the level it is logged.
  engine::testing::LogCapture log;
  h().RunFrames(1);
  EnterLevel();
  EXPECT_EQ(controller().levelIndex, GetParam().expectedIndex);
  EXPECT_EQ(log.Count("there is no level"), GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartLevel,
                         ::testing::Values(StartCase{"Saved", 0, 0, 0}, StartCase{"Fifth", 5, 4, 0},
                                           StartCase{"PastTheLast", 1000, 0, 1}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                           return std::string(info.param.name);
                         });

struct TextCase {
  const char* name;
  const char* text;
  const char* expected;  // empty: refused
};

class SolutionText : public ::testing::TestWithParam<TextCase> {};

TEST_P(SolutionText, ReplacesOnlyTheSolutionValues) {
  std::string error;
  // The value -0.004 rounds to zero and must be written as 0, not -0; whole numbers such as 2.0
  // lose their decimals.
  const std::string out = LevelDevTools::WithSolution(
      GetParam().text, {{-1.5f, 2.0f}, {0.25f, -0.004f}, {3.0f, 1.0f}}, 2, error);
  EXPECT_EQ(out, GetParam().expected);
  // An error text and an output exclude each other: a refusal returns an empty string and says
  // why.
  EXPECT_EQ(error.empty(), !out.empty());
}

// The text is edited in place, not parsed and written anew, so a fragment without outer braces
// works and everything around the two values keeps its layout. A missing key or a solution that is
// not an array is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, SolutionText,
    ::testing::Values(
        TextCase{"OneLine", "{\"solution\": [[0, 0], [1, 1]], \"solutionStars\": 3, \"x\": 1}",
                 "{\"solution\": [[-1.5, 2], [0.25, 0], [3, 1]], \"solutionStars\": 2, \"x\": 1}"},
        TextCase{"SpreadOverLines",
                 "  \"solution\": [\n    [0, 0],\n    [1, 1]\n  ],\n  \"solutionStars\": 1\n",
                 "  \"solution\": [[-1.5, 2], [0.25, 0], [3, 1]],\n  \"solutionStars\": 2\n"},
        TextCase{"NoSolution", "{\"solutionStars\": 3}", ""},
        TextCase{"NoStars", "{\"solution\": []}", ""},
        TextCase{"SolutionNotAnArray", "{\"solution\": 4, \"solutionStars\": 3}", ""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(SolutionText, WrapsALongStrokeUnderItsOpeningBracket) {
  std::vector<Vector2> stroke;
  for (int i = 0; i < 30; ++i) {
    // The 30 points run from x = -4 to 3.25, far too much text for one line.
    stroke.push_back({-4.0f + 0.25f * i, -5.55f});
  }
  std::string error;
  const std::string out = LevelDevTools::WithSolution(
      "    \"solution\": [],\n    \"solutionStars\": 3\n", stroke, 3, error);
  std::istringstream lines(out);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_LE(line.size(), static_cast<std::size_t>(LevelDevTools::kLineWidth)) << line;
    // The first line holds the opening bracket and the solutionStars line has its own indent, so
    // only the lines between them are checked.
    if (count > 1 && line.find("solutionStars") == std::string::npos) {
      // Four spaces, the quoted key of ten characters, the colon and a space put the bracket at
      // column 16, so its content starts at 17.
      EXPECT_EQ(line.find_first_not_of(' '), 17u) << "continued under the bracket: " << line;
    }
  }
  // One line belongs to solutionStars, so more than three means that the stroke itself takes at
  // least three.
  EXPECT_GT(count, 3);
  // The braces turn the fragment into an object that can be parsed, which proves that wrapping
  // lost no point and broke no number.
  EXPECT_EQ(engine::Json::parse("{" + out + "}")["solution"].size(), stroke.size());
}

}  // namespace
}  // namespace game_test
