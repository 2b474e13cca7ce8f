/*
 * Drives a CountDown through simulated frames, 60 to the second, and checks what its label shows
 * and when its end callbacks run. The fixture puts the label and the count on one object and
 * records the label's text at each end, so a test can look back at a moment that has passed. The
 * tests set a maximum, start the count, run a known number of frames and compare. Frame totals
 * stop a few frames short of or past a whole second, so they don't depend on the exact frame of a
 * change.
 */
#include "internal_sdk/count_down.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/testing/play_harness.h"
#include "engine/ui/text.h"

namespace RirozoveSDK {
namespace {

class CountDownTest : public ::testing::Test {
 protected:
  CountDownTest() {
    engine::GameObject& object = harness.engine().CreateGameObject("CountDown");
    label = &object.AddComponent<engine::Text>();
    countDown = &object.AddComponent<CountDown>();
    // Copies the text while the callback runs, because the label is cleared afterwards and a later
    // look would miss the "0".
    countDown->endCallBack.Add([this] { ends.push_back(label->text); });
    countDown->temEndCallBack.Add([this] { ++temEnds; });
  }

  /// What the label shows at the end of each of the next seconds (60 frames each).
  std::vector<std::string> ShownEachSecond(int seconds) {
    std::vector<std::string> shown;
    for (int i = 0; i < seconds; ++i) {
      harness.RunFrames(60);
      shown.push_back(label->text);
    }
    return shown;
  }

  engine::testing::PlayHarness harness{{.physics = false}};
  engine::Text* label = nullptr;
  CountDown* countDown = nullptr;
  std::vector<std::string> ends;  // the label's text each time the end actions ran
  int temEnds = 0;
};

struct MaxCase {
  const char* name;
  double set;
  double stored;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of MaxCase.
void PrintTo(const MaxCase& c, std::ostream* os) {
  *os << c.name;
}

class CountDownMaxTest : public ::testing::TestWithParam<MaxCase> {};

TEST_P(CountDownMaxTest, StoresTheValueRoundedUp) {
  engine::testing::PlayHarness harness{{.physics = false}};
  CountDown& countDown = harness.engine().CreateGameObject().AddComponent<CountDown>();
  countDown.SetMax(GetParam().set);
  EXPECT_EQ(countDown.Max(), GetParam().stored);
  // 0.0 == -0.0 holds, so the comparison above cannot tell them apart; rounding -0.4 up gives -0,
  // which only the sign bit shows.
  if (GetParam().stored == 0.0) {
    EXPECT_FALSE(std::signbit(countDown.Max())) << "a -0 would show as \"-0\"";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, CountDownMaxTest,
    ::testing::Values(MaxCase{"TwoPointTwo", 2.2, 3}, MaxCase{"FourteenPointThree", 14.3, 15},
                      MaxCase{"Whole", 12.0, 12}, MaxCase{"Zero", 0.0, 0},
                      MaxCase{"JustBelowZero", -0.4, 0}, MaxCase{"Negative", -2.5, -2},
                      MaxCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 0},
                      MaxCase{"Infinite", std::numeric_limits<double>::infinity(), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The checks fall at frames 1, 59, 119 and 179, showing 3, 3, 2 and 1, and then at 241, when the
// end has run and the label is empty.
TEST_F(CountDownTest, TwoPointTwoShowsThreeTwoOneThenEndsOnceAndClears) {
  countDown->SetMax(2.2);
  countDown->StartTiming();
  harness.RunFrames(1);
  EXPECT_EQ(label->text, "3");
  harness.RunFrames(58);
  EXPECT_EQ(label->text, "3");
  EXPECT_EQ(ShownEachSecond(2), (std::vector<std::string>{"2", "1"}));
  EXPECT_TRUE(ends.empty());
  harness.RunFrames(62);
  EXPECT_EQ(ends, std::vector<std::string>{"0"});
  EXPECT_EQ(temEnds, 1);
  EXPECT_EQ(label->text, "");
  harness.RunFrames(180);
  EXPECT_EQ(ends.size(), 1u) << "the count does not go on below 0";
}

// 15 seconds are 900 frames: nothing has ended at frame 896, and the end has come by frame 906.
TEST_F(CountDownTest, FourteenPointThreeSecondsShowFifteenAndEndAfterFifteen) {
  countDown->SetMax(14.3);
  countDown->StartTiming();
  harness.RunFrames(1);
  EXPECT_EQ(label->text, "15");
  harness.RunFrames(60 * 15 - 5);
  EXPECT_TRUE(ends.empty());
  harness.RunFrames(10);
  EXPECT_EQ(ends.size(), 1u);
}

// A video of length 0, or one whose length cannot be read, must still end the count.
class CountDownEndsTest : public CountDownTest, public ::testing::WithParamInterface<double> {};

TEST_P(CountDownEndsTest, EndsWithinASecond) {
  countDown->SetMax(GetParam());
  countDown->StartTiming();
  harness.RunFrames(62);
  EXPECT_EQ(ends.size(), 1u);
  EXPECT_EQ(label->text, "");
  harness.RunFrames(120);
  EXPECT_EQ(ends.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(ZeroOrUnreadable, CountDownEndsTest,
                         ::testing::Values(0.0, -3.0, std::numeric_limits<double>::quiet_NaN()),
                         [](const auto& info) {
                           // NaN has to be asked for first: it compares unequal to 0.0 and would
                           // otherwise be named "Negative".
                           return std::isnan(info.param) ? std::string("NotANumber")
                                  : info.param == 0.0    ? std::string("Zero")
                                                         : std::string("Negative");
                         });

// The second start comes 1.5 seconds in. 2.5 seconds later the label reads 1; a count still
// running from the first start would have ended by then, at 4 seconds.
TEST_F(CountDownTest, StartingAgainRestartsTheCount) {
  countDown->SetMax(3);
  countDown->StartTiming();
  harness.RunFrames(90);
  EXPECT_EQ(label->text, "2");
  countDown->SetMax(3);
  countDown->StartTiming();
  harness.RunFrames(150);
  EXPECT_EQ(label->text, "1");
  EXPECT_TRUE(ends.empty());
}

// 70 frames take one second off the 2, so the label keeps "1" after the cancel. The label sits on
// the count's own object, so StartTiming has to switch that object on again.
TEST_F(CountDownTest, CancelHidesTheLabelShowsMaxAndNeverEnds) {
  countDown->SetMax(2);
  countDown->StartTiming();
  harness.RunFrames(70);
  countDown->CancelTiming();
  EXPECT_FALSE(label->gameObject().activeSelf());
  EXPECT_EQ(label->text, "1");
  harness.RunFrames(300);
  EXPECT_TRUE(ends.empty());
  countDown->StartTiming();
  EXPECT_TRUE(label->gameObject().activeSelf());
}

TEST_F(CountDownTest, TheDefaultShowsThirty) {
  countDown->StartTiming();
  harness.RunFrames(1);
  EXPECT_EQ(label->text, "30");
}

}  // namespace
}  // namespace RirozoveSDK
