/*
 * Checks how pointer and key events that arrive between frames become the state a component reads
 * during Update. Tests push raw events or play a script, run frames, and compare what a recorder
 * component logged. The main rule is that a press and its release are never merged into one frame:
 * the later event waits, so the game sees both. Scripts and pushed events are tested through the
 * same recorder.
 */
#include "engine/input/input_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/testing/headless_engine.h"

namespace engine {
namespace {

// One letter a frame: B(egan) M(oved) S(tationary) E(nded) C(anceled), '-' for no touch.
char PhaseLetter() {
  // Asked first, because reading a touch that does not exist logs an error.
  if (Input::touchCount() == 0) {
    return '-';
  }
  switch (Input::GetTouch(0).phase) {
    case TouchPhase::Began:
      return 'B';
    case TouchPhase::Moved:
      return 'M';
    case TouchPhase::Stationary:
      return 'S';
    case TouchPhase::Ended:
      return 'E';
    case TouchPhase::Canceled:
      return 'C';
  }
  return '?';
}

// Writes what components see in Update, so the test reads input as the game does.
class TouchRecorder : public Component {
 public:
  std::string phases;
  std::vector<Touch> touches;
  std::string mouse;  // D(own) H(eld) U(p) per frame, '.' for none
  // Adds one letter to each string every frame but stores a touch only when there is one, so
  // indices in touches skip the idle frames.
  void Update() override {
    phases += PhaseLetter();
    if (Input::touchCount() > 0) {
      touches.push_back(Input::GetTouch(0));
    }
    // Down and up are tested before held, so a press frame reads as D even if the button also
    // counts as held.
    mouse += Input::GetMouseButtonDown(0) ? 'D'
             : Input::GetMouseButtonUp(0) ? 'U'
             : Input::GetMouseButton(0)   ? 'H'
                                          : '.';
  }
};

// The system is added before any frame runs. The members depend on their order: engine comes from
// host, and input from engine. The recorder is owned by its game object, not by the fixture.
class InputSystemTest : public ::testing::Test {
 protected:
  InputSystemTest() : input(engine.AddSystem<InputSystem>()) {
    recorder = &engine.CreateGameObject("Recorder").AddComponent<TouchRecorder>();
  }

  testing::HeadlessEngine host;
  Engine& engine = host.engine();
  InputSystem& input;
  TouchRecorder* recorder = nullptr;
};

// The letters in phases also set how many frames are run, so a trailing '-' checks that nothing
// follows the script.
struct PhaseCase {
  const char* name;
  std::function<void(TouchScript&)> build;
  const char* phases;
};

class ScriptPhases : public InputSystemTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(ScriptPhases, GiveOnePhaseAFrame) {
  TouchScript script;
  GetParam().build(script);
  input.Play(script);
  const std::string expected = GetParam().phases;
  host.RunFrames(static_cast<int>(expected.size()));
  EXPECT_EQ(recorder->phases, expected);
}

// Three different points, so a move between any two of them is a real move.
const Vector2 kA{100, 200};
const Vector2 kB{150, 260};
const Vector2 kC{300, 400};

// A script step takes one frame unless it is given a count: Hold(2) gives two S, MoveTo(kC, 3)
// gives three M, and DownAt(kA, 2) waits two frames before its B. A move to the same point still
// takes its frame, but reads as S.
INSTANTIATE_TEST_SUITE_P(
    Input, ScriptPhases,
    ::testing::Values(
        PhaseCase{"Tap", [](TouchScript& s) { s.DownAt(kA).Up(); }, "BE--"},
        PhaseCase{"Drag",
                  [](TouchScript& s) {
                    // Each point in the list takes a frame of its own, hence two M.
                    s.DownAt(kA).MoveThrough({kB, kC}).Up();
                  },
                  "BMME-"},
        PhaseCase{"HoldStill", [](TouchScript& s) { s.DownAt(kA).Hold(2).Up(); }, "BSSE-"},
        PhaseCase{"MoveBackToSamePointIsStationary",
                  [](TouchScript& s) { s.DownAt(kA).MoveTo(kA).Up(); }, "BSE-"},
        PhaseCase{"Cancel", [](TouchScript& s) { s.DownAt(kA).MoveTo(kB).Cancel(); }, "BMC-"},
        PhaseCase{"DownOnALaterFrame", [](TouchScript& s) { s.DownAt(kA, 2).Up(); }, "--BE-"},
        PhaseCase{"TwoTapsBackToBack", [](TouchScript& s) { s.DownAt(kA).Up().DownAt(kB).Up(); },
                  "BEBE-"},
        PhaseCase{"InterpolatedMove", [](TouchScript& s) { s.DownAt(kA).MoveTo(kC, 3).Up(); },
                  "BMMME-"}),
    [](const ::testing::TestParamInfo<PhaseCase>& info) { return info.param.name; });

TEST_F(InputSystemTest, PressAndReleaseBetweenTwoFramesGiveABeganFrameThenAnEndedFrame) {
  // Both events are waiting when the first frame runs. It takes only the press, and the release
  // moves to the second frame, bringing its own position and a delta of (50, 60).
  input.PushPointerDown(kA);
  input.PushPointerUp(kB);
  host.RunFrames(3);
  EXPECT_EQ(recorder->phases, "BE-");
  ASSERT_EQ(recorder->touches.size(), 2u);
  EXPECT_EQ(recorder->touches[0].position, kA);
  EXPECT_EQ(recorder->touches[1].position, kB);
  EXPECT_EQ(recorder->touches[1].deltaPosition, kB - kA);
}

TEST_F(InputSystemTest, MovesWithinOneFrameSumIntoOneDelta) {
  input.PushPointerDown(kA);
  host.RunFrames(1);
  // The two moves of (50, 60) and (150, 140) fall in one frame and add up to (200, 200).
  input.PushPointerMove(kB);
  input.PushPointerMove(kC);
  host.RunFrames(1);
  ASSERT_EQ(recorder->touches.size(), 2u);
  EXPECT_EQ(recorder->touches[0].deltaPosition, Vector2{});
  EXPECT_EQ(recorder->touches[1].phase, TouchPhase::Moved);
  EXPECT_EQ(recorder->touches[1].position, kC);
  EXPECT_EQ(recorder->touches[1].deltaPosition, kC - kA);
}

// The press outranks the move: the frame reports Began, already at the later position, so that no
// component misses the start.
TEST_F(InputSystemTest, MovesOnThePressFrameMoveTheTouchButKeepItBegan) {
  input.PushPointerDown(kA);
  input.PushPointerMove(kB);
  host.RunFrames(1);
  ASSERT_EQ(recorder->touches.size(), 1u);
  EXPECT_EQ(recorder->touches[0].phase, TouchPhase::Began);
  EXPECT_EQ(recorder->touches[0].position, kB);
}

TEST_F(InputSystemTest, ReleaseThenPressBetweenFramesEndsTheOldTouchBeforeTheNewBegins) {
  input.PushPointerDown(kA);
  host.RunFrames(1);
  // The new press waits behind the release: the second frame ends the old touch, the third begins
  // the new one, and the fourth finds it still.
  input.PushPointerUp(kA);
  input.PushPointerDown(kC);
  host.RunFrames(3);
  EXPECT_EQ(recorder->phases, "BEBS");
  EXPECT_EQ(recorder->touches.back().position, kC);
}

TEST_F(InputSystemTest, MouseHelpersFollowThePointer) {
  // The last two letters before the dot show that a canceled touch reads as a button release.
  input.Play(TouchScript().DownAt(kA).Hold(1).Up().DownAt(kB).Cancel());
  host.RunFrames(6);
  EXPECT_EQ(recorder->mouse, "DHUDU.");
}

TEST_F(InputSystemTest, MousePositionFollowsHoverWhileUpAndTheTouchWhileHeld) {
  // A move without a press changes only the mouse position and makes no touch.
  input.PushPointerMove(kA);
  host.RunFrames(1);
  EXPECT_EQ(Input::mousePosition(), Vector3(kA));
  EXPECT_EQ(Input::touchCount(), 0);
  input.PushPointerDown(kB);
  input.PushPointerMove(kC);
  host.RunFrames(1);
  EXPECT_EQ(Input::mousePosition(), Vector3(kC));
}

TEST_F(InputSystemTest, ScriptsPlayedWhileOneIsPendingQueueBehindIt) {
  // The second script must not replace or overlap the first. The pointer counts as busy as soon as
  // a script is queued, before any frame has run.
  input.Play(TouchScript().DownAt(kA).Up());
  input.Play(TouchScript().DownAt(kB).Up());
  EXPECT_FALSE(input.PointerIdle());
  host.RunFrames(5);
  EXPECT_EQ(recorder->phases, "BEBE-");
  EXPECT_TRUE(input.PointerIdle());
  // Entries 0 and 1 belong to the first tap, so entry 2 is the press of the second.
  EXPECT_EQ(recorder->touches[2].position, kB);
}

// A release with no touch to end must leave no letter behind, not even a lone E.
TEST_F(InputSystemTest, StrayReleaseWithoutPressIsIgnored) {
  input.PushPointerUp(kA);
  host.RunFrames(2);
  EXPECT_EQ(recorder->phases, "--");
}

TEST_F(InputSystemTest, OutOfRangeTouchLogsAndReadsAsAbsent) {
  testing::LogCapture log;
  // No touch exists here, so index 0 is already out of range. The call still returns a touch,
  // marked Canceled, and reports the error in the log.
  const Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Canceled);
  EXPECT_TRUE(log.ContainsError("GetTouch"));
}

// ---- keys ----

struct KeyFrame {
  bool down, held, up;
  bool operator==(const KeyFrame&) const = default;
};

KeyFrame ReadKey(Key key) {
  return {Input::GetKeyDown(key), Input::GetKey(key), Input::GetKeyUp(key)};
}

// On its first frame a key is both down and held. The release waits for the next frame, where only
// up is set, and the third frame is clear.
TEST_F(InputSystemTest, KeyPressedAndReleasedBetweenFramesGivesADownFrameThenAnUpFrame) {
  input.PushKeyDown(Key::Escape);
  input.PushKeyUp(Key::Escape);
  host.RunFrames(1);
  EXPECT_EQ(ReadKey(Key::Escape), (KeyFrame{true, true, false}));
  host.RunFrames(1);
  EXPECT_EQ(ReadKey(Key::Escape), (KeyFrame{false, false, true}));
  host.RunFrames(1);
  EXPECT_EQ(ReadKey(Key::Escape), (KeyFrame{false, false, false}));
}

TEST_F(InputSystemTest, HeldKeyIgnoresRepeatsAndStaysDownUntilReleased) {
  input.PushKeyDown(Key::R);
  host.RunFrames(1);
  // Stands for a key repat from the system: the key stays held, but must not report down a second
  // time.
  input.PushKeyDown(Key::R);
  host.RunFrames(1);
  EXPECT_EQ(ReadKey(Key::R), (KeyFrame{false, true, false}));
  input.PushKeyUp(Key::R);
  host.RunFrames(1);
  EXPECT_EQ(ReadKey(Key::R), (KeyFrame{false, false, true}));
}

// The release of Space has to wait for the second frame, yet F11, queued behind it, still goes
// down in the first. Waiting is therefore per key and does not block the whole queue.
TEST_F(InputSystemTest, AKeyWaitingForItsReleaseFrameDoesNotHoldUpOtherKeys) {
  input.PushKeyDown(Key::Space);
  input.PushKeyUp(Key::Space);
  input.PushKeyDown(Key::F11);
  host.RunFrames(1);
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  EXPECT_TRUE(Input::GetKeyDown(Key::F11));
  EXPECT_FALSE(Input::GetKeyDown(Key::Return));
  host.RunFrames(1);
  EXPECT_TRUE(Input::GetKeyUp(Key::Space));
  EXPECT_TRUE(Input::GetKey(Key::F11));
}

// The static Input calls must also work on an engine to which no input system was added, and then
// report nothing pressed.
TEST(InputWithoutSystem, HasNoTouchesAndNoKeys) {
  testing::HeadlessEngine host;
  host.RunFrames(1);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetKey(Key::A));
}

}  // namespace
}  // namespace engine
