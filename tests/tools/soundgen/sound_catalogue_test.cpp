/*
 * Renders the sounds in the catalogue and checks each against a table of expected lengths and loop
 * flags. Find looks an entry up by file name and Rendered turns it into samples, keeping the
 * result so that several tests can share one rendering. The catalogue and the table must name the
 * same files, so a new sound needs a row in kExpected as well. The last tests examine single
 * sounds more closely.
 */
#include "tools/soundgen/sound_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "tools/soundgen/effects.h"
#include "tools/soundgen/synth.h"

namespace soundgen {
namespace {

// The cache is keyed by file name alone. A std::map does not move its elements on insertion, so a
// returned reference stays valid while later sounds are added.
const Sound& Rendered(const SoundEntry& entry) {
  static std::map<std::string, Sound> cache;
  auto found = cache.find(entry.file);
  if (found == cache.end()) {
    found = cache.emplace(entry.file, entry.render()).first;
  }
  return found->second;
}

// Gives null for an unknown name, which the parameterised tests assert against before using the
// entry.
const SoundEntry* Find(const std::string& file) {
  for (const SoundEntry& entry : SoundCatalogue()) {
    if (entry.file == file) {
      return &entry;
    }
  }
  return nullptr;
}

struct Expected {
  const char* file;
  double minSeconds;
  double maxSeconds;
  bool loops;
};

class Sounds : public testing::TestWithParam<Expected> {};

TEST_P(Sounds, ExistAndLastAsLongAsTheyShould) {
  const Expected& e = GetParam();
  const SoundEntry* entry = Find(e.file);
  ASSERT_NE(entry, nullptr) << e.file;
  EXPECT_EQ(entry->loops, e.loops);
  double seconds = Rendered(*entry).Seconds();
  EXPECT_GE(seconds, e.minSeconds);
  EXPECT_LE(seconds, e.maxSeconds);
}

TEST_P(Sounds, StayBelowFullScaleWithoutDc) {
  const SoundEntry* entry = Find(GetParam().file);
  ASSERT_NE(entry, nullptr);
  const std::vector<float>& s = Rendered(*entry).samples;
  double sum = 0.0;
  for (float x : s) {
    sum += x;
  }
  EXPECT_LT(Peak(s), 0.9f) << "closer than 1 dB to clipping";
  EXPECT_GT(Peak(s), 0.2f) << "hardly audible";
  EXPECT_NEAR(sum / static_cast<double>(s.size()), 0.0, 2e-3);
}

TEST_P(Sounds, OneShotsStartAndEndInSilenceAndLoopsJoinSmoothly) {
  const SoundEntry* entry = Find(GetParam().file);
  ASSERT_NE(entry, nullptr);
  const std::vector<float>& s = Rendered(*entry).samples;
  const size_t n = s.size();
  if (!entry->loops) {
    EXPECT_LT(std::abs(s.front()), 0.01f) << "clicks when it starts";
    EXPECT_LT(std::abs(s.back()), 0.01f) << "clicks when it ends";
    return;
  }
  double around = 0.0;
  // The largest step near either end sets the limit for the step from the last sample back to the
  // first. The loop needs at least 1000 samples for these indices to hold.
  for (size_t i = 1; i < 1000; ++i) {
    around = std::max(around, static_cast<double>(std::abs(s[i] - s[i - 1])));
    around = std::max(around, static_cast<double>(std::abs(s[n - i] - s[n - i - 1])));
  }
  EXPECT_LE(std::abs(s[0] - s[n - 1]), around) << "clicks at the loop point";
}

const Expected kExpected[] = {
    {"music.wav", 30.0, 60.0, true},  {"win.wav", 1.0, 4.0, false},
    {"fail.wav", 1.0, 4.0, false},    {"dog_cry.wav", 0.2, 1.0, false},
    {"click.wav", 0.02, 0.15, false}, {"glass_break.wav", 0.4, 2.0, false},
    {"bee_buzz.wav", 0.5, 3.0, true},
};

INSTANTIATE_TEST_SUITE_P(Catalogue, Sounds, testing::ValuesIn(kExpected),
                         [](const testing::TestParamInfo<Expected>& info) {
                           // Test names may not contain a dot, so the extension is cut:
                           // dog_cry.wav becomes dog_cry.
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

TEST(SoundCatalogue, HoldsExactlyTheSoundsChecked) {
  std::set<std::string> made;
  for (const SoundEntry& entry : SoundCatalogue()) {
    EXPECT_TRUE(made.insert(entry.file).second) << entry.file << " twice";
  }
  std::set<std::string> checked;
  for (const Expected& e : kExpected) {
    checked.insert(e.file);
  }
  // Set equality fails both for a sound without a row and for a row without a sound.
  EXPECT_EQ(made, checked);
}

TEST(BeeBuzz, RepeatsExactlyAcrossTheLoopPoint) {
  // Played twice in a row, the buzz must sound like one longer buzz: its last few samples
  // predict its first ones the way any stretch of it predicts the next.
  const std::vector<float>& s = Rendered(*Find("bee_buzz.wav")).samples;
  std::vector<float> twice = s;
  twice.insert(twice.end(), s.begin(), s.end());
  double seamCurvature = 0.0;
  double typical = 0.0;
  for (size_t i = 1; i + 1 < twice.size(); ++i) {
    // The second difference is zero on a straight line and large at a jump or a kink, so it also
    // catches a join whose values meet but whose slopes do not.
    double curvature = std::abs(twice[i - 1] - 2.0 * twice[i] + twice[i + 1]);
    // Takes the six positions from size - 3 to size + 2 around the join. Adding 3 on the left
    // avoids subtracting from an unsigned size.
    if (i + 3 >= s.size() && i <= s.size() + 2) {
      seamCurvature = std::max(seamCurvature, curvature);
    } else {
      typical = std::max(typical, curvature);
    }
  }
  EXPECT_LE(seamCurvature, typical);
}

// Renders directly, because going through Rendered would compare the cached sound with itself.
// Equality is exact, sample by sample.
TEST(GlassBreak, IsTheSameEveryBuild) {
  Sound a = RenderGlassBreak();
  Sound b = RenderGlassBreak();
  EXPECT_EQ(a.samples, b.samples);
}

TEST(DogCry, IsAHighVoiceNotANoise) {
  // Most of a yelp's energy lies between 500 Hz and 3 kHz.
  const std::vector<float>& s = Rendered(*Find("dog_cry.wav")).samples;
  Biquad low = Biquad::Bandpass(1200.0, 0.5);
  double total = 0.0;
  double voiced = 0.0;
  for (float x : s) {
    // The filter carries state from sample to sample, so the signal must pass through in order.
    // Comparing energy after and before it gives the share inside the band.
    float y = low.Process(x);
    total += x * x;
    voiced += y * y;
  }
  EXPECT_GT(voiced / total, 0.5);
}

}  // namespace
}  // namespace soundgen
