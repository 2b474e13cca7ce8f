/*
 * Checks the conversions between local wall time and Unix stamps under several time zones, set
 * through the TZ variable. Expected values are built by hand from calendar fields, or come from
 * converting a stamp to local time and back. Most of the difficulty lies where the offset changes,
 * since a wall time there may stand for two stamps and only a known offset can tell them apart.
 * The zone is process-wide, so the fixture restores it after each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "common/common_tools.h"

namespace Assets::Scripts::Common {
namespace {

using namespace std::chrono;

// A wall time made by hand: no offset known.
LocalDateTime At(int y, unsigned mo, unsigned d, int h, int mi, int s,
                 milliseconds extra = milliseconds{0}) {
  // The fields are added as plain durations, so the result doesn't depend on the zone in force.
  return {LocalDateTime{}.clock + local_days{year{y} / mo / d}.time_since_epoch() + hours{h} +
              minutes{mi} + seconds{s} + extra,
          std::nullopt};
}

// Runs a test in a time zone given as a POSIX TZ rule (no zone database needed), then puts
// the process's zone back.
class InZone : public ::testing::Test {
 protected:
  void SetZone(const char* rule) {
    // Changing the variable is not enough by itself: tzset makes the C library read it again.
    setenv("TZ", rule, 1);
    tzset();
  }
  // A variable that was unset is removed again, as an empty TZ is not the same as none.
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Read when the fixture is built, before a test body can call SetZone. It is copied into a
  // string because setenv may invalidate the pointer from getenv.
  std::optional<std::string> saved_ =
      std::getenv("TZ") != nullptr ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

// POSIX offsets count westwards, so 5 means UTC-5. Summer time runs from the second Sunday of
// March to the first Sunday of November.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
// The negative offset means UTC+9, with no summer time.
constexpr const char* kTokyo = "JST-9";
// Summer time spans the new year here: it starts on the last Sunday of September and ends on the
// first Sunday of April at 03:00.
constexpr const char* kAuckland = "NZST-12NZDT,M9.5.0,M4.1.0/3";

struct StampCase {
  const char* zone;
  LocalDateTime local;
  std::int64_t stamp;
};

TEST_F(InZone, ConvertTimeStampGivesTheUnixStampOfALocalTime) {
  // Fractions are cut towards zero, not rounded down: 18:59:58.500 in New York is -1.5 s and must
  // give -1, where a floor would give -2.
  const StampCase cases[] = {
      {"UTC0", At(2024, 7, 1, 16, 0, 0), 1719849600},
      {kTokyo, At(2024, 7, 2, 1, 0, 0), 1719849600},
      {kNewYork, At(2024, 7, 1, 12, 0, 0), 1719849600},   // daylight saving time
      {kNewYork, At(2024, 1, 15, 3, 30, 0), 1705307400},  // standard time
      {kAuckland, At(2024, 7, 2, 4, 0, 0), 1719849600},   // southern winter
      {kNewYork, At(1969, 12, 31, 19, 0, 0), 0},
      {kNewYork, At(1969, 12, 31, 18, 59, 59, milliseconds{500}), 0},  // -0.5 s cut to 0
      {kNewYork, At(1969, 12, 31, 18, 59, 58, milliseconds{500}), -1},
      {kNewYork, At(1969, 12, 31, 19, 0, 1, milliseconds{999}), 1},
  };
  for (const StampCase& c : cases) {
    SetZone(c.zone);
    EXPECT_EQ(CommonTools::ConvertTimeStamp(c.local), c.stamp)
        << c.zone << " expecting " << c.stamp;
  }
}

TEST_F(InZone, ConvertDateTimeIsTheLocalClockOfAStampAndRoundTrips) {
  SetZone(kNewYork);
  EXPECT_EQ(CommonTools::ConvertDateTime(1719849600).clock, At(2024, 7, 1, 12, 0, 0).clock);
  EXPECT_EQ(CommonTools::ConvertDateTime(1705307400).clock, At(2024, 1, 15, 3, 30, 0).clock);
  // The stamps cover a time before 1970, the epoch, the very second New York jumps from 02:00 to
  // 03:00 (07:00 UTC on 10 March 2024), and a value too large for 32 signed bits.
  for (std::int64_t stamp : {std::int64_t{-86400 * 400}, std::int64_t{0}, std::int64_t{1710054000},
                             std::int64_t{4102444800}}) {
    EXPECT_EQ(CommonTools::ConvertTimeStamp(CommonTools::ConvertDateTime(stamp)), stamp);
  }
}

// The night the clocks go back shows one wall-clock hour twice: each of the two keeps its
// own stamp.
TEST_F(InZone, BothRepeatedHoursOfTheNightTheClocksGoBackKeepTheirStamps) {
  struct Repeated {
    const char* zone;
    LocalDateTime wall;
    std::int64_t first, second;  // summer time, then standard time
  };
  const Repeated cases[] = {
      {kNewYork, At(2024, 11, 3, 1, 30, 0), 1730611800, 1730615400},
      {kAuckland, At(2024, 4, 7, 2, 30, 0), 1712410200, 1712413800},
  };
  for (const Repeated& c : cases) {
    SetZone(c.zone);
    for (const std::int64_t stamp : {c.first, c.second}) {
      // The result carries the offset it was made with, which is all that separates the two
      // stamps, 3600 s apart, of one wall time.
      const LocalDateTime local = CommonTools::ConvertDateTime(stamp);
      EXPECT_EQ(local.clock, c.wall.clock) << c.zone << " " << stamp;
      EXPECT_EQ(CommonTools::ConvertTimeStamp(local), stamp) << c.zone;
    }
    // Without an offset the wall time is ambiguous, so either stamp is accepted.
    const std::int64_t byHand = CommonTools::ConvertTimeStamp(c.wall);
    EXPECT_TRUE(byHand == c.first || byHand == c.second) << c.zone << " " << byHand;
  }
}

TEST_F(InZone, AnOffsetTheZoneDoesNotShowForThatWallTimeIsNotTrusted) {
  SetZone(kNewYork);
  LocalDateTime summer = CommonTools::ConvertDateTime(1719849600);  // 12:00, UTC-4
  summer.clock -= days{180};                                        // a January noon: UTC-5
  // The clock now shows noon on 3 January, which is 17:00 UTC. The summer offset kept in the value
  // would give 16:00, hence the extra 3600.
  EXPECT_EQ(CommonTools::ConvertTimeStamp(summer), 1719849600 - 180 * 86400 + 3600);
}

TEST_F(InZone, TheLocalEpochIsStampZeroInEveryZone) {
  for (const char* zone : {"UTC0", kNewYork, kTokyo, kAuckland}) {
    SetZone(zone);
    EXPECT_EQ(CommonTools::DefaultTimeStamp(), 0) << zone;
  }
  SetZone(kTokyo);
  // Stamp 0 is midnight UTC, which is 09:00 in Tokyo.
  EXPECT_EQ(CommonTools::DefaultDateTime().clock, At(1970, 1, 1, 9, 0, 0).clock);
}

TEST_F(InZone, ConvertTimeStampOfNowIsTheUnixTime) {
  for (const char* zone : {kNewYork, kAuckland}) {
    SetZone(zone);
    // Reading the system clock on both sides brackets the stamp, so a second that ticks over in
    // between does no harm.
    const auto before = floor<seconds>(system_clock::now()).time_since_epoch().count();
    const std::int64_t stamp = CommonTools::ConvertTimeStamp(CommonTools::Now());
    const auto after = floor<seconds>(system_clock::now()).time_since_epoch().count();
    EXPECT_GE(stamp, before) << zone;
    EXPECT_LE(stamp, after) << zone;
  }
}

TEST(CommonTools, IsSameDayComparesTheCalendarDate) {
  EXPECT_TRUE(CommonTools::IsSameDay(At(2024, 3, 10, 0, 0, 0), At(2024, 3, 10, 23, 59, 59)));
  // One second apart, yet on different dates.
  EXPECT_FALSE(CommonTools::IsSameDay(At(2024, 3, 10, 23, 59, 59), At(2024, 3, 11, 0, 0, 0)));
  // Same month and day, so the year has to be compared as well.
  EXPECT_FALSE(CommonTools::IsSameDay(At(2023, 3, 10, 12, 0, 0), At(2024, 3, 10, 12, 0, 0)));
}

}  // namespace
}  // namespace Assets::Scripts::Common
