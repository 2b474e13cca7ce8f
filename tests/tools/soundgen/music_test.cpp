/*
 * Checks the background tune twice: first as a written score, then as rendered audio. The score
 * tests walk the melody and the chords of each bar using integer pitches and eighth-note
 * positions. The audio tests measure length, level, pitch content and the loop point on a single
 * shared rendering. Two of them tie the halves together, by looking for the written notes in the
 * sound and by comparing the loop with the tune rendered twice in a row.
 */
#include "tools/soundgen/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "tools/soundgen/synth.h"

namespace soundgen {
namespace {

constexpr int kTotalEighths = 16 * kEighthsPerBar;

// The remainder by 12 drops the octave, so pitch 67 and pitch 79 both count as class 7, which is
// G.
bool InChord(const Chord& chord, int pitch) {
  return std::find(chord.pitchClasses.begin(), chord.pitchClasses.end(), pitch % 12) !=
         chord.pitchClasses.end();
}

TEST(BackgroundScore, FillsEveryBarWithoutCrossingBarLines) {
  const Score& score = BackgroundScore();
  ASSERT_EQ(score.bars.size(), 16u);
  // Holds the end of the previous note. Each note must start exactly there, so a rest would fail
  // as a gap; the first note must start at 0 and the last must end with the final bar.
  int at = 0;
  for (const MelodyNote& note : score.melody) {
    EXPECT_EQ(note.start, at) << "gap or overlap before the note at " << note.start;
    EXPECT_GT(note.length, 0);
    // Compares the bars of the first and last eighth the note occupies. Without the -1, a note
    // ending exactly on a bar line would count as reaching into the next bar.
    EXPECT_EQ(note.start / kEighthsPerBar, (note.start + note.length - 1) / kEighthsPerBar)
        << "note at " << note.start << " crosses a bar line";
    at = note.start + note.length;
  }
  EXPECT_EQ(at, kTotalEighths);
}

TEST(BackgroundScore, MelodyStaysInCMajorAndInASingableRange) {
  const std::set<int> scale{0, 2, 4, 5, 7, 9, 11};
  for (const MelodyNote& note : BackgroundScore().melody) {
    EXPECT_TRUE(scale.count(note.pitch % 12) == 1) << note.pitch << " at " << note.start;
    EXPECT_GE(note.pitch, 67) << "below G4";
    EXPECT_LE(note.pitch, 88) << "above E6";
  }
}

TEST(BackgroundScore, StrongBeatsLandOnChordTones) {
  const Score& score = BackgroundScore();
  for (const MelodyNote& note : score.melody) {
    if (note.start % 4 != 0) {
      continue;  // beats one and three of each bar
    }
    const Chord& chord = score.bars[static_cast<size_t>(note.start / kEighthsPerBar)];
    EXPECT_TRUE(InChord(chord, note.pitch))
        << "pitch " << note.pitch << " at eighth " << note.start << " clashes with its chord";
  }
}

TEST(BackgroundScore, ChordsAreDiatonicTriadsAndTheLoopTurnsBackHome) {
  const Score& score = BackgroundScore();
  for (const Chord& chord : score.bars) {
    EXPECT_EQ(chord.root % 12, chord.pitchClasses[0]) << "root " << chord.root;
    // Adding 12 keeps the difference from going negative when the chord wraps past C. For A minor
    // (9, 0, 4) the third is (0 - 9 + 12) % 12 = 3 and the fifth is (4 - 9 + 12) % 12 = 7. The
    // classes must therefore be stored as root, third, fifth.
    int third = (chord.pitchClasses[1] - chord.pitchClasses[0] + 12) % 12;
    int fifth = (chord.pitchClasses[2] - chord.pitchClasses[0] + 12) % 12;
    EXPECT_TRUE(third == 3 || third == 4) << "root " << chord.root;
    EXPECT_EQ(fifth, 7) << "root " << chord.root;
  }
  EXPECT_EQ(score.bars.front().root % 12, 0) << "starts on C";
  EXPECT_EQ(score.bars.back().root % 12, 7) << "ends on G, which leads back to C";
}

// Everything below listens to the rendered tune; it is rendered once.
const Sound& Tune() {
  static const Sound tune = RenderBackgroundTune();
  return tune;
}

TEST(BackgroundTune, LastsTheWholeScoreAndAtLeastThirtySeconds) {
  EXPECT_GE(Tune().Seconds(), 30.0);
  EXPECT_NEAR(Tune().Seconds(), BackgroundScore().bars.size() * BarSeconds(), 1e-3);
  // A 44-byte header plus two bytes for each 16-bit mono sample.
  EXPECT_LT(44u + Tune().samples.size() * 2u, 5u * 1024u * 1024u) << "WAV larger than 5 MB";
}

TEST(BackgroundTune, IsGentleAndUnclipped) {
  const std::vector<float>& s = Tune().samples;
  double sum = 0.0;
  double energy = 0.0;
  for (float x : s) {
    sum += x;
    energy += x * x;
  }
  double rms = std::sqrt(energy / static_cast<double>(s.size()));
  EXPECT_LT(Peak(s), 0.9f);
  // The mean is the constant offset, which would waste headroom without being heard.
  EXPECT_NEAR(sum / static_cast<double>(s.size()), 0.0, 1e-3);
  EXPECT_GT(rms, 0.05) << "too quiet to hear";
  EXPECT_LT(rms, 0.25) << "not background any more";
}

// Strength of one frequency in a stretch of s, found by correlating it with a cosine and a sine;
// summing both squares makes the phase irrelevant. The result is not divided by the length, so
// only stretches of equal length compare. The caller keeps from + length within s.
double Power(const std::vector<float>& s, size_t from, size_t length, double hz) {
  double re = 0.0;
  double im = 0.0;
  for (size_t i = 0; i < length; ++i) {
    // A Hann window fades the stretch in and out, so its cut edges do not smear energy into
    // neighbouring pitches.
    double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / length);
    double a = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / kSampleRate;
    re += s[from + i] * w * std::cos(a);
    im += s[from + i] * w * std::sin(a);
  }
  return re * re + im * im;
}

TEST(BackgroundTune, PlaysTheMelodyItsScoreWrites) {
  // During each longer melody note, that pitch is the strongest of the half-octave around it.
  const double eighth = BarSeconds() / kEighthsPerBar;
  int heard = 0;
  int notes = 0;
  for (const MelodyNote& note : BackgroundScore().melody) {
    if (note.length < 2) {
      continue;
    }
    ++notes;
    // Listens from 50 ms after the note starts until 80 % of its length has passed, which leaves
    // out the attack and the change to the next note.
    auto from = static_cast<size_t>((note.start * eighth + 0.05) * kSampleRate);
    auto length = static_cast<size_t>((note.length * eighth * 0.8 - 0.05) * kSampleRate);
    int loudest = note.pitch;
    // Power is never negative, so the first candidate always replaces this.
    double best = -1.0;
    for (int pitch = note.pitch - 6; pitch <= note.pitch + 6; ++pitch) {
      double p = Power(Tune().samples, from, length, MidiToHz(pitch));
      if (p > best) {
        best = p;
        loudest = pitch;
      }
    }
    heard += loudest == note.pitch ? 1 : 0;
  }
  // Integer arithmetic rounds the limit down: of 45 notes, 40 must stand out.
  EXPECT_GE(heard, notes * 9 / 10) << heard << " of " << notes << " melody notes stand out";
}

TEST(BackgroundTune, SoundsLikeTheScorePlayedOverAndOver) {
  // The loop must be exactly the second time round of the tune played twice in a row: with
  // the first time's note tails, echoes and room ringing into it. Gain and offset are fitted
  // because the loop is normalised.
  const std::vector<float>& loop = Tune().samples;
  Sound twice = RenderBackgroundTuneRepeated(2);
  ASSERT_EQ(twice.samples.size(), 2 * loop.size());
  const float* second = twice.samples.data() + loop.size();
  const auto n = static_cast<double>(loop.size());
  double meanLoop = 0.0;
  double meanSecond = 0.0;
  for (size_t i = 0; i < loop.size(); ++i) {
    meanLoop += loop[i] / n;
    meanSecond += second[i] / n;
  }
  double covariance = 0.0;
  double variance = 0.0;
  for (size_t i = 0; i < loop.size(); ++i) {
    covariance += (second[i] - meanSecond) * (loop[i] - meanLoop);
    variance += (second[i] - meanSecond) * (second[i] - meanSecond);
  }
  ASSERT_GT(variance, 0.0);
  // The least-squares gain that maps the second pass onto the loop, once both means are taken out.
  // The assertion above keeps a silent pass from dividing by zero.
  double gain = covariance / variance;
  double residual = 0.0;
  double energy = 0.0;
  for (size_t i = 0; i < loop.size(); ++i) {
    double expected = meanLoop + gain * (second[i] - meanSecond);
    residual += (loop[i] - expected) * (loop[i] - expected);
    energy += (loop[i] - meanLoop) * (loop[i] - meanLoop);
  }
  // The remaining error is measured relative to the loop's own level, so at most a thousandth of
  // it may differ.
  EXPECT_LT(std::sqrt(residual / energy), 1e-3);
}

TEST(BackgroundTune, LoopsWithoutAClick) {
  const std::vector<float>& s = Tune().samples;
  const size_t n = s.size();
  // The step from the last sample to the first is no bigger than the steps around it.
  double around = 0.0;
  // Collects the largest step among the first and last two thousand or so samples. The step across
  // the loop point itself is left out, as it is the one being judged.
  for (size_t i = 1; i < 2000; ++i) {
    around = std::max(around, static_cast<double>(std::abs(s[i] - s[i - 1])));
    around = std::max(around, static_cast<double>(std::abs(s[n - i] - s[n - i - 1])));
  }
  EXPECT_LE(std::abs(s[0] - s[n - 1]), around);
  // And the music is playing on both sides of the loop point: no fade out, no fade in.
  auto rms = [&](size_t from) {
    double e = 0.0;
    for (size_t i = from; i < from + kSampleRate / 4; ++i) {
      e += s[i] * s[i];
    }
    return std::sqrt(e / (kSampleRate / 4));
  };
  double head = rms(0);
  double tail = rms(n - kSampleRate / 4);
  EXPECT_GT(head, 0.03);
  EXPECT_GT(tail, 0.03);
  // The quarter seconds on either side of the loop point may differ in level by less than a factor
  // of four, about 12 dB.
  EXPECT_LT(std::max(head, tail) / std::min(head, tail), 4.0);
}

}  // namespace
}  // namespace soundgen
