/*
 * Builds sounds from oscillators, noise, envelopes, filters and delay lines, then mixes and
 * finishes whole buffers. The oscillators and Adsr::Level keep no state, so the caller advances
 * phase and time. Random, Biquad, Reverb and Echo carry state between calls, so samples must pass
 * in order and each signal needs its own filter or effect object. MixLooped, ProcessLooped and
 * RemoveMean preserve the join of a looping signal, while MixAt and RemoveDcOneShot suit
 * one-shots.
 */
#include "tools/soundgen/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/soundgen/sound.h"

namespace soundgen {
namespace {

constexpr double kPi = std::numbers::pi;

// The polyBLEP residual: subtracts the aliasing step around a discontinuity at phase 0.
double PolyBlep(double t, double dt) {
  // With dt 0.01 the result climbs from -1 at phase 0 to 0 at 0.01, and from 0 at 0.99 towards 1
  // just before the wrap. Elsewhere the waveform needs no correction.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double Wrap(double phase) {
  return phase - std::floor(phase);
}

}  // namespace

double MidiToHz(double note) {
  return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Xorshift maps a zero state to zero, so the constructor adds 1 and seed 0 starts from 1. Dividing
// the top 53 bits by 2 to the 53 keeps the result below 1.
double Random::Uniform() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 7;
  state_ ^= state_ << 17;
  return static_cast<double>(state_ >> 11) / 9007199254740992.0;
}

double Sine(double phase) {
  return std::sin(2.0 * kPi * phase);
}

double Triangle(double phase) {
  phase = Wrap(phase);
  return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
}

double Saw(double phase, double dt) {
  phase = Wrap(phase);
  return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
}

double Pulse(double phase, double dt, double duty) {
  phase = Wrap(phase);
  double value = phase < duty ? 1.0 : -1.0;
  // The wave rises at phase 0 and falls at duty, so the second correction is shifted by duty and
  // has the opposite sign.
  value += PolyBlep(phase, dt);
  value -= PolyBlep(Wrap(phase - duty), dt);
  // A pulse of duty d averages 2d - 1; take it out so notes carry no DC.
  return value - (2.0 * duty - 1.0);
}

// Release fades from the level reached at held, not from sustain: with the defaults, a note held
// 0.0025 s is halfway through its attack and fades from 0.5. A stage of zero length is skipped
// before its division.
double Adsr::Level(double t, double held) const {
  if (t < 0.0) {
    return 0.0;
  }
  auto sustained = [&](double u) {
    if (u < attack) {
      return u / attack;
    }
    if (u < attack + decay) {
      return 1.0 - (1.0 - sustain) * (u - attack) / decay;
    }
    return sustain;
  };
  if (t < held) {
    return sustained(t);
  }
  double released = t - held;
  if (released >= release) {
    return 0.0;
  }
  return sustained(held) * (1.0 - released / release);
}

void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

Biquad Biquad::Lowpass(double hz, double q) {
  Biquad f;
  f.SetLowpass(hz, q);
  return f;
}

void Biquad::SetLowpass(double hz, double q) {
  // The cap keeps w below pi, so a sweep that asks for a higher cutoff cannot turn alpha negative.
  double w = 2.0 * kPi * std::min(hz, 0.45 * kSampleRate) / kSampleRate;
  double alpha = std::sin(w) / (2.0 * q);
  double c = std::cos(w);
  Set((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::Highpass(double hz, double q) {
  Biquad f;
  double w = 2.0 * kPi * hz / kSampleRate;
  double alpha = std::sin(w) / (2.0 * q);
  double c = std::cos(w);
  f.Set((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
  return f;
}

Biquad Biquad::Bandpass(double hz, double q) {
  Biquad f;
  double w = 2.0 * kPi * hz / kSampleRate;
  double alpha = std::sin(w) / (2.0 * q);
  double c = std::cos(w);
  // Constant 0 dB peak gain.
  f.Set(alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
  return f;
}

float Biquad::Process(float x) {
  double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return static_cast<float>(y);
}

std::vector<float> Pluck(double hz, double seconds, double brightness, double decay,
                         Random& random) {
  // The averaging filter in the loop delays by half a sample; the rest of the period is a
  // fractional delay read with linear interpolation so the string is in tune.
  double period = kSampleRate / hz - 0.5;
  auto whole = static_cast<size_t>(period);
  double fraction = period - static_cast<double>(whole);
  std::vector<float> line(whole + 2, 0.0f);
  // Excitation: noise softened by a one-pole low-pass, and with its mean removed.
  double soft = 0.0;
  double mean = 0.0;
  for (float& s : line) {
    soft += brightness * (random.Bipolar() - soft);
    s = static_cast<float>(soft);
    mean += soft;
  }
  // The averaging filter passes a constant unchanged, so an offset left here would lose only the
  // decay factor on each trip round the loop.
  mean /= static_cast<double>(line.size());
  for (float& s : line) {
    s -= static_cast<float>(mean);
  }
  auto total = static_cast<size_t>(seconds * kSampleRate);
  std::vector<float> out(total);
  size_t size = line.size();
  size_t write = 0;
  float previous = 0.0f;
  for (size_t n = 0; n < total; ++n) {
    // Reads the value written whole samples ago, and b is one older; size is added first because
    // the index is unsigned. If the rate over hz is 100, period is 99.5, whole 99 and fraction
    // 0.5, and the 101 slots still hold the 100-sample-old b.
    size_t back = write + size - whole;
    float a = line[back % size];
    float b = line[(back + size - 1) % size];
    float delayed = static_cast<float>((1.0 - fraction) * a + fraction * b);
    float filtered = static_cast<float>(decay * 0.5 * (delayed + previous));
    previous = delayed;
    out[n] = delayed;
    line[write] = filtered;
    write = (write + 1) % size;
  }
  return out;
}

// A roomSize of 0 to 1 gives a feedback of 0.7 to 0.98, below 1 so the tail dies away. Unequal
// delay lengths keep the repeats from falling together.
Reverb::Reverb(double roomSize, double damping)
    : feedback_(static_cast<float>(0.7 + 0.28 * roomSize)), damping_(static_cast<float>(damping)) {
  for (size_t length : {1116u, 1188u, 1277u, 1356u}) {
    combs_.push_back({std::vector<float>(length, 0.0f), 0, 0.0f});
  }
  for (size_t length : {556u, 441u}) {
    allPasses_.push_back({std::vector<float>(length, 0.0f), 0});
  }
}

// Returns only reflected sound, which starts after the shortest comb's 1116 samples; a caller that
// wants the direct signal adds it.
float Reverb::Process(float x) {
  float sum = 0.0f;
  for (Comb& comb : combs_) {
    float out = comb.line[comb.at];
    comb.store = out * (1.0f - damping_) + comb.store * damping_;
    comb.line[comb.at] = x + comb.store * feedback_;
    comb.at = (comb.at + 1) % comb.line.size();
    sum += out;
  }
  float y = sum * 0.25f;
  for (AllPass& pass : allPasses_) {
    float delayed = pass.line[pass.at];
    float out = delayed - y;
    pass.line[pass.at] = y + delayed * 0.5f;
    pass.at = (pass.at + 1) % pass.line.size();
    y = out;
  }
  return y;
}

Echo::Echo(double seconds, double feedback)
    : line_(static_cast<size_t>(seconds * kSampleRate), 0.0f),
      feedback_(static_cast<float>(feedback)) {}

float Echo::Process(float x) {
  float delayed = line_[at_];
  line_[at_] = x + delayed * feedback_;
  at_ = (at_ + 1) % line_.size();
  return delayed;
}

void MixAt(std::vector<float>& bus, size_t start, const std::vector<float>& note, float gain) {
  if (bus.size() < start + note.size()) {
    bus.resize(start + note.size(), 0.0f);
  }
  for (size_t i = 0; i < note.size(); ++i) {
    bus[start + i] += gain * note[i];
  }
}

void MixLooped(std::vector<float>& bus, size_t start, const std::vector<float>& note, float gain) {
  if (bus.empty()) {
    return;
  }
  for (size_t i = 0; i < note.size(); ++i) {
    // The bus keeps its length, so a note longer than the loop wraps more than once.
    bus[(start + i) % bus.size()] += gain * note[i];
  }
}

void ProcessLooped(std::vector<float>& signal, const std::function<float(float)>& effect) {
  if (signal.empty()) {
    return;
  }
  double seconds = static_cast<double>(signal.size()) / kSampleRate;
  // A 4 s loop gets 3 priming passes, 12 s in all. Their output is dropped and signal stays
  // unwritten until the last pass, or the effect would hear its own result.
  auto passes = static_cast<int>(std::ceil(kLoopPrimingSeconds / seconds));
  for (int pass = 0; pass < passes; ++pass) {
    for (float s : signal) {
      effect(s);
    }
  }
  for (float& s : signal) {
    s = effect(s);
  }
}

float Peak(const std::vector<float>& signal) {
  float peak = 0.0f;
  for (float s : signal) {
    peak = std::max(peak, std::abs(s));
  }
  return peak;
}

void Normalize(std::vector<float>& signal, float peak) {
  float current = Peak(signal);
  if (current <= 0.0f) {
    return;
  }
  float scale = peak / current;
  for (float& s : signal) {
    s *= scale;
  }
}

void RemoveMean(std::vector<float>& signal) {
  if (signal.empty()) {
    return;
  }
  double sum = 0.0;
  for (float s : signal) {
    sum += s;
  }
  auto mean = static_cast<float>(sum / static_cast<double>(signal.size()));
  for (float& s : signal) {
    s -= mean;
  }
}

void RemoveDcOneShot(std::vector<float>& signal) {
  // The filter starts with zero history, as if silence came before the first sample.
  Biquad highpass = Biquad::Highpass(20.0, 0.707);
  for (float& s : signal) {
    s = highpass.Process(s);
  }
}

void Fade(std::vector<float>& signal, double fadeIn, double fadeOut) {
  // Both ramps are capped at the signal's length and multiply where they overlap. The gain is 0 on
  // the outermost sample and 0.5 halfway along.
  auto in = std::min(signal.size(), static_cast<size_t>(fadeIn * kSampleRate));
  auto out = std::min(signal.size(), static_cast<size_t>(fadeOut * kSampleRate));
  for (size_t i = 0; i < in; ++i) {
    signal[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / in));
  }
  for (size_t i = 0; i < out; ++i) {
    size_t index = signal.size() - 1 - i;
    signal[index] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / out));
  }
}

}  // namespace soundgen
