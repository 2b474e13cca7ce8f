/*
 * Renders each note or drum hit into a buffer of its own, which callers then place and mix. Bass
 * and lead take a hold time and append room for the release; the bell and the drums simply decay,
 * with a ramp of a millisecond or two at the front against clicks. Filters, envelopes and phases
 * live within one call, so notes do not affect each other. Only the caller's Random carries over,
 * so the order of Snare and Hat calls changes their noise.
 */
#include "tools/soundgen/instruments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "tools/soundgen/sound.h"

namespace soundgen {

std::vector<float> BassNote(double hz, double seconds) {
  // The added 0.08 s leaves space for the 0.06 s release.
  auto total = static_cast<size_t>((seconds + 0.08) * kSampleRate);
  std::vector<float> out(total);
  Biquad filter = Biquad::Lowpass(900.0, 0.9);
  Adsr env{0.004, 0.18, 0.55, 0.06};
  double dt = hz / kSampleRate;
  for (size_t n = 0; n < total; ++n) {
    double t = static_cast<double>(n) / kSampleRate;
    // The pitch is constant here, so the phase can come straight from the time.
    double phase = hz * t;
    if (n % 32 == 0) {
      // The pluck: the cutoff drops from 1160 Hz to about 590 Hz in 0.07 s and settles near 260
      // Hz.
      filter.SetLowpass(260.0 + 900.0 * std::exp(-t / 0.07), 0.9);
    }
    double tone = 0.6 * Saw(phase, dt) + 0.7 * Sine(phase);
    out[n] = static_cast<float>(filter.Process(static_cast<float>(tone)) * env.Level(t, seconds));
  }
  return out;
}

std::vector<float> LeadNote(double hz, double seconds) {
  auto total = static_cast<size_t>((seconds + 0.15) * kSampleRate);
  std::vector<float> out(total);
  Biquad filter = Biquad::Lowpass(2600.0, 0.7);
  Adsr env{0.012, 0.09, 0.72, 0.12};
  double phase = 0.0;
  for (size_t n = 0; n < total; ++n) {
    double t = static_cast<double>(n) / kSampleRate;
    // Vibrato fades in after the attack, as a singer's would.
    double depth = 0.12 * std::min(1.0, std::max(0.0, (t - 0.15) / 0.25));
    // Turns semitones into a frequency ratio. The full depth of 0.12 gives at most 2^0.01, which
    // moves 440 Hz by about 3 Hz.
    double bend = std::pow(2.0, depth * std::sin(2.0 * std::numbers::pi * 5.5 * t) / 12.0);
    double dt = hz * bend / kSampleRate;
    phase += dt;
    double tone = 0.55 * Pulse(phase, dt, 0.3) + 0.45 * Triangle(phase);
    out[n] = static_cast<float>(filter.Process(static_cast<float>(tone)) * env.Level(t, seconds));
  }
  return out;
}

std::vector<float> Kick() {
  auto total = static_cast<size_t>(0.25 * kSampleRate);
  std::vector<float> out(total);
  double phase = 0.0;
  for (size_t n = 0; n < total; ++n) {
    double t = static_cast<double>(n) / kSampleRate;
    // The thump comes from the pitch falling quickly from 158 Hz towards 58 Hz.
    double hz = 58.0 + 100.0 * std::exp(-t / 0.025);
    phase += hz / kSampleRate;
    double env = std::exp(-t / 0.09) * std::min(1.0, t / 0.002);
    out[n] = static_cast<float>(Sine(phase) * env);
  }
  return out;
}

std::vector<float> Snare(Random& random) {
  auto total = static_cast<size_t>(0.2 * kSampleRate);
  std::vector<float> out(total);
  Biquad band = Biquad::Bandpass(1900.0, 0.8);
  for (size_t n = 0; n < total; ++n) {
    double t = static_cast<double>(n) / kSampleRate;
    double noise = band.Process(static_cast<float>(random.Bipolar())) * std::exp(-t / 0.06);
    double body = Sine(190.0 * t) * std::exp(-t / 0.03);
    out[n] = static_cast<float>((1.6 * noise + 0.5 * body) * std::min(1.0, t / 0.001));
  }
  return out;
}

std::vector<float> Hat(Random& random) {
  auto total = static_cast<size_t>(0.06 * kSampleRate);
  std::vector<float> out(total);
  Biquad high = Biquad::Highpass(7000.0, 0.7);
  for (size_t n = 0; n < total; ++n) {
    double t = static_cast<double>(n) / kSampleRate;
    out[n] = static_cast<float>(high.Process(static_cast<float>(random.Bipolar())) *
                                std::exp(-t / 0.015) * std::min(1.0, t / 0.001));
  }
  return out;
}

std::vector<float> BellNote(double hz, double seconds) {
  auto total = static_cast<size_t>(seconds * kSampleRate);
  std::vector<float> out(total);
  constexpr std::array<std::array<double, 3>, 3> kPartials{
      {{1.0, 1.0, 0.7}, {2.756, 0.35, 0.25}, {5.404, 0.12, 0.09}}};
  for (size_t n = 0; n < total; ++n) {
    double t = static_cast<double>(n) / kSampleRate;
    double value = 0.0;
    for (const auto& [ratio, gain, decay] : kPartials) {
      // Leaves out partials close to or above half the sample rate, which would fold back as false
      // tones. At MIDI 108 (4186 Hz) the third partial would lie near 22.6 kHz and is dropped.
      if (hz * ratio < 0.45 * kSampleRate) {
        value += gain * Sine(hz * ratio * t) * std::exp(-t / decay);
      }
    }
    out[n] = static_cast<float>(value * std::min(1.0, t / 0.001));
  }
  // The lowest partial is still at about 42% after 0.6 s, so a bare cut would click.
  Fade(out, 0.0, 0.02);
  return out;
}

}  // namespace soundgen
