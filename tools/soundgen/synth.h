#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace soundgen {

/// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz); fractions bend the pitch.
double MidiToHz(double note);

/// A small deterministic generator, so every build makes the same sounds.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9e3779b97f4a7c15ull + 1) {}
  /// Uniform in [0, 1).
  double Uniform();
  /// Uniform in [-1, 1).
  double Bipolar() { return 2.0 * Uniform() - 1.0; }

 private:
  std::uint64_t state_;
};

/// Oscillators on a phase in cycles [0, 1); dt is the phase step per sample (Hz / rate).
/// The saw and pulse are band-limited with polyBLEP, so high notes do not alias.
double Sine(double phase);
double Triangle(double phase);
double Saw(double phase, double dt);
double Pulse(double phase, double dt, double duty);

/// Attack, decay, sustain, release; seconds and a level in [0, 1].
struct Adsr {
  double attack = 0.005;
  double decay = 0.1;
  double sustain = 0.7;
  double release = 0.1;
  /// Level at time t of a note held for `held` seconds (release starts there).
  double Level(double t, double held) const;
};

/// A biquad filter (RBJ cookbook forms), direct form I.
class Biquad {
 public:
  static Biquad Lowpass(double hz, double q);
  static Biquad Highpass(double hz, double q);
  static Biquad Bandpass(double hz, double q);
  /// Retunes a lowpass without clearing its state (for sweeps).
  void SetLowpass(double hz, double q);
  float Process(float x);

 private:
  void Set(double b0, double b1, double b2, double a0, double a1, double a2);
  double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
  double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

/// A plucked string (Karplus-Strong): a burst of soft noise in a tuned, damped delay loop.
/// brightness in (0, 1] shapes the pick; decay is the loop gain per period.
std::vector<float> Pluck(double hz, double seconds, double brightness, double decay,
                         Random& random);

/// A small room: four damped feedback combs into two all-passes (Schroeder).
class Reverb {
 public:
  Reverb(double roomSize, double damping);
  float Process(float x);

 private:
  struct Comb {
    std::vector<float> line;
    size_t at = 0;
    float store = 0.0f;
  };
  struct AllPass {
    std::vector<float> line;
    size_t at = 0;
  };
  std::vector<Comb> combs_;
  std::vector<AllPass> allPasses_;
  float feedback_;
  float damping_;
};

/// A feedback echo.
class Echo {
 public:
  Echo(double seconds, double feedback);
  float Process(float x);

 private:
  std::vector<float> line_;
  size_t at_ = 0;
  float feedback_;
};

/// Adds note into bus from sample start on, growing the bus as needed.
void MixAt(std::vector<float>& bus, size_t start, const std::vector<float>& note, float gain);
/// Adds note into a looping bus: what runs past the end wraps round to the start, so a
/// note's tail rings on into the next repetition.
void MixLooped(std::vector<float>& bus, size_t start, const std::vector<float>& note, float gain);
/// Runs a stateful effect over a looping signal in its steady state: the effect first hears
/// the loop repeated for at least kLoopPrimingSeconds, then the pass that is kept. The loop
/// point stays seamless for any effect whose memory dies away within that time.
inline constexpr double kLoopPrimingSeconds = 10.0;
void ProcessLooped(std::vector<float>& signal, const std::function<float(float)>& effect);

/// The largest absolute sample.
float Peak(const std::vector<float>& signal);
/// Scales the signal so its peak is `peak`.
void Normalize(std::vector<float>& signal, float peak);
/// Removes the mean (exact for a loop: it keeps the loop point continuous).
void RemoveMean(std::vector<float>& signal);
/// A 20 Hz high-pass for one-shot sounds, which must start and end at silence.
void RemoveDcOneShot(std::vector<float>& signal);
/// Fades the first fadeIn and last fadeOut seconds with a raised cosine.
void Fade(std::vector<float>& signal, double fadeIn, double fadeOut);

}  // namespace soundgen
