/*
 * Tests the building blocks of the synthesiser one by one: oscillators, tuning, plucked strings,
 * envelopes, mixing, looped effects, levels and random numbers. Oscillators are measured by
 * counting zero crossings and averaging, and plucked notes by autocorrelation, since their
 * waveform is not known in advance. The other tests compare with small results worked out by hand
 * or with a slower reference.
 */
#include "tools/soundgen/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/soundgen/sound.h"

namespace soundgen {
namespace {

// Upward zero crossings in one second: the frequency of a clean periodic wave.
int CrossingsPerSecond(const std::function<double(double phase, double dt)>& wave, double hz) {
  // Phase is counted in cycles, so dt is the part of a cycle that passes per sample. The phase
  // given to wave keeps growing past 1, and the wave has to repeat by itself.
  double dt = hz / kSampleRate;
  int crossings = 0;
  double previous = wave(0.0, dt);
  for (int n = 1; n < kSampleRate; ++n) {
    double value = wave(n * dt, dt);
    // Needs a strictly negative sample before it, so the start at phase 0 is not counted. A 440 Hz
    // sine then crosses at phases 1 to 439 within the second, which is why the test allows a
    // difference of one.
    if (previous < 0.0 && value >= 0.0) {
      ++crossings;
    }
    previous = value;
  }
  return crossings;
}

// At whole-number frequencies one second holds whole cycles, so no partial cycle shifts the
// average.
double Mean(const std::function<double(double phase, double dt)>& wave, double hz) {
  double dt = hz / kSampleRate;
  double sum = 0.0;
  for (int n = 0; n < kSampleRate; ++n) {
    sum += wave(n * dt, dt);
  }
  return sum / kSampleRate;
}

struct WaveCase {
  const char* name;
  std::function<double(double, double)> wave;
};

class Oscillators : public testing::TestWithParam<WaveCase> {};

TEST_P(Oscillators, RunAtTheirFrequencyWithoutDc) {
  for (double hz : {110.0, 440.0, 1000.0}) {
    EXPECT_NEAR(CrossingsPerSecond(GetParam().wave, hz), hz, 1.0) << hz << " Hz";
    EXPECT_NEAR(Mean(GetParam().wave, hz), 0.0, 0.01) << hz << " Hz";
  }
}

// The lambdas give every oscillator the same signature; sine and triangle have no use for dt. A
// pulse with plain levels of +1 and -1 that is high 30 % of the time would average -0.4, so
// pulse30 passes only if that offset is removed.
INSTANTIATE_TEST_SUITE_P(
    Waves, Oscillators,
    testing::Values(WaveCase{"sine", [](double p, double) { return Sine(p); }},
                    WaveCase{"triangle", [](double p, double) { return Triangle(p); }},
                    WaveCase{"saw", [](double p, double dt) { return Saw(p, dt); }},
                    WaveCase{"pulse30", [](double p, double dt) { return Pulse(p, dt, 0.3); }},
                    WaveCase{"pulse50", [](double p, double dt) { return Pulse(p, dt, 0.5); }}),
    [](const testing::TestParamInfo<WaveCase>& info) { return std::string(info.param.name); });

TEST(MidiToHz, FollowsEqualTemperament) {
  EXPECT_DOUBLE_EQ(MidiToHz(69), 440.0);
  EXPECT_NEAR(MidiToHz(60), 261.6256, 1e-3);
  EXPECT_NEAR(MidiToHz(81), 880.0, 1e-9);
}

// The lag of the strongest autocorrelation peak within one octave around the expected one.
double MeasuredPitch(const std::vector<float>& signal, double expectedHz) {
  // A higher pitch has a shorter lag, so from belongs to the upper limit. At 44100 Hz and an
  // expected 440 Hz the lags run from 71 to 140 around the true 100.2, which keeps out the equally
  // strong match at two periods.
  size_t from = static_cast<size_t>(kSampleRate / (expectedHz * 1.4));
  size_t to = static_cast<size_t>(kSampleRate / (expectedHz / 1.4));
  const size_t start = 2000;
  const size_t window = 8000;
  double best = -1e9;
  double bestLag = 0.0;
  // One lag beyond to is computed as well, because the parabola reads the right neighbour of the
  // last candidate. The signal must be longer than start + window + to + 1 samples.
  std::vector<double> score(to + 2, 0.0);
  for (size_t lag = from; lag <= to + 1; ++lag) {
    double sum = 0.0;
    for (size_t i = start; i < start + window; ++i) {
      sum += signal[i] * signal[i + lag];
    }
    score[lag] = sum;
  }
  for (size_t lag = from + 1; lag <= to; ++lag) {
    if (score[lag] > best) {
      best = score[lag];
      // A parabola through the peak and its neighbours finds the lag between samples.
      double a = score[lag - 1];
      double b = score[lag];
      double c = score[lag + 1];
      // Moves towards the higher neighbour: scores 1, 4, 3 give 0.5 * (1 - 3) / (1 - 8 + 3) =
      // 0.25. Without it, 659.25 Hz could only be measured in steps of about 1.5 %, coarser than
      // the tolerance in the test.
      double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
      bestLag = static_cast<double>(lag) + shift;
    }
  }
  return kSampleRate / bestLag;
}

TEST(Pluck, IsInTune) {
  Random random(1);
  for (double hz : {110.0, 196.0, 261.63, 440.0, 659.25}) {
    std::vector<float> note = Pluck(hz, 0.5, 0.5, 0.996, random);
    double measured = MeasuredPitch(note, hz);
    // A quarter of a semitone is 1.5 %: anything worse sounds out of tune in a chord.
    EXPECT_NEAR(measured / hz, 1.0, 0.005) << hz << " Hz measured " << measured;
  }
}

TEST(Pluck, DiesAway) {
  Random random(2);
  std::vector<float> note = Pluck(220.0, 2.0, 0.5, 0.99, random);
  auto rms = [&](size_t from) {
    double sum = 0.0;
    for (size_t i = from; i < from + 2205; ++i) {
      sum += note[i] * note[i];
    }
    return std::sqrt(sum / 2205.0);
  };
  EXPECT_GT(rms(0), 0.05);
  EXPECT_LT(rms(note.size() - 2205), 0.1 * rms(0));
}

struct EnvelopeCase {
  double t;
  double held;
  double level;
};

TEST(Adsr, RisesDecaysSustainsAndReleases) {
  // Attack, decay, sustain level and release. At 0.06 the decay is half done, so the level is
  // 0.75; at 1.1 half the release has passed, leaving 0.25. The last case lets go halfway up the
  // attack, at 0.5, and half a release later is at 0.25.
  Adsr env{0.01, 0.1, 0.5, 0.2};
  for (const EnvelopeCase& c : std::vector<EnvelopeCase>{{-0.1, 1.0, 0.0},
                                                         {0.005, 1.0, 0.5},
                                                         {0.01, 1.0, 1.0},
                                                         {0.06, 1.0, 0.75},
                                                         {0.5, 1.0, 0.5},
                                                         {1.1, 1.0, 0.25},
                                                         {1.2, 1.0, 0.0},
                                                         {0.105, 0.005, 0.25}}) {
    EXPECT_NEAR(env.Level(c.t, c.held), c.level, 1e-9) << "t=" << c.t << " held=" << c.held;
  }
}

TEST(MixLooped, WrapsATailRoundToTheStart) {
  std::vector<float> bus(10, 0.0f);
  // Starting at 8, two samples fit before the end and the other two land on 0 and 1, each halved
  // and added to what is there.
  MixLooped(bus, 8, {1.0f, 2.0f, 3.0f, 4.0f}, 0.5f);
  EXPECT_EQ(bus, (std::vector<float>{1.5f, 2.0f, 0, 0, 0, 0, 0, 0, 0.5f, 1.0f}));
}

TEST(MixAt, GrowsTheBus) {
  std::vector<float> bus(2, 1.0f);
  // The first sample adds to the existing 1 and the rest extend the bus from two samples to four.
  MixAt(bus, 1, {1.0f, 1.0f, 1.0f}, 2.0f);
  EXPECT_EQ(bus, (std::vector<float>{1.0f, 3.0f, 2.0f, 2.0f}));
}

TEST(ProcessLooped, GivesTheSteadyStateOfARepeatingSignal) {
  // An echo longer than the loop: a loop processed alone must equal the loop processed after
  // many repetitions of itself, or its end would not meet its start.
  std::vector<float> loop(1000, 0.0f);
  loop[10] = 1.0f;
  loop[700] = -0.5f;
  std::vector<float> looped = loop;
  Echo echo(0.05, 0.5);  // 2205 samples
  ProcessLooped(looped, [&echo](float x) { return echo.Process(x); });

  Echo reference(0.05, 0.5);
  std::vector<float> last;
  // Forty passes are 40000 samples, about 18 echo delays, which gives the echoes time to settle.
  // The reference keeps its state between passes; only the output of the final pass is kept.
  for (int repeat = 0; repeat < 40; ++repeat) {
    last.clear();
    for (float x : loop) {
      last.push_back(reference.Process(x));
    }
  }
  ASSERT_EQ(last.size(), looped.size());
  for (size_t i = 0; i < loop.size(); ++i) {
    EXPECT_NEAR(looped[i], last[i], 0.02) << i;
  }
}

TEST(Normalize, ScalesToThePeak) {
  std::vector<float> signal{0.1f, -0.4f, 0.2f};
  // The peak is taken by magnitude, here 0.4, so everything doubles.
  Normalize(signal, 0.8f);
  EXPECT_FLOAT_EQ(Peak(signal), 0.8f);
  EXPECT_FLOAT_EQ(signal[0], 0.2f);
  std::vector<float> silence(4, 0.0f);
  // Silence has no peak to scale by and must come back unchanged instead of being divided by zero.
  Normalize(silence, 0.8f);
  EXPECT_EQ(silence, std::vector<float>(4, 0.0f));
}

TEST(Fade, StartsAndEndsAtSilence) {
  std::vector<float> signal(1000, 1.0f);
  Fade(signal, 0.002, 0.002);
  EXPECT_FLOAT_EQ(signal.front(), 0.0f);
  EXPECT_NEAR(signal.back(), 0.0f, 1e-6);
  // Each fade covers about 88 samples, so the middle is untouched.
  EXPECT_FLOAT_EQ(signal[500], 1.0f);
}

TEST(Random, IsTheSameEveryRun) {
  Random a(9);
  Random b(9);
  Random c(10);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    double x = a.Uniform();
    EXPECT_EQ(x, b.Uniform());
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
    // Once a difference is found, the short circuit stops drawing from c.
    differs = differs || x != c.Uniform();
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace soundgen
