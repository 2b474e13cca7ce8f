/*
 * Computes the game's short sounds sample by sample, with nothing recorded. A one-shot is built
 * dry in a buffer, from instrument notes or from oscillators and filtered noise, then goes through
 * AddRoom (the button click skips this) and last through FinishOneShot. The bee buzz takes neither
 * path: added tail or fades would break its loop, so its filters run through ProcessLooped
 * instead. Each renderer that needs noise seeds its own Random, so editing one sound leaves the
 * noise of the others alone.
 */
#include "tools/soundgen/effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/soundgen/instruments.h"
#include "tools/soundgen/synth.h"

namespace soundgen {
namespace {

constexpr double kPi = std::numbers::pi;

// Rounds to the nearest sample, where a bare cast would drop the fraction and could land one
// sample early.
size_t SampleAt(double seconds) {
  return static_cast<size_t>(std::lround(seconds * kSampleRate));
}

// Adds a small room to a one-shot and gives it room to ring out.
void AddRoom(std::vector<float>& signal, double tailSeconds, float wet) {
  // The silence must be appended before the loop runs: the reverb keeps sounding while it is fed
  // these zeros, and that is the tail.
  signal.resize(signal.size() + SampleAt(tailSeconds), 0.0f);
  Reverb room(0.5, 0.4);
  for (float& s : signal) {
    s += wet * room.Process(s);
  }
}

// One-shots start and end in silence, carry no DC and stay clear of full scale.
Sound FinishOneShot(std::vector<float> signal, float peak, double fadeOut) {
  // The order matters. Fading after the DC removal keeps that step from shifting the silent ends
  // again, and normalizing last sets the peak on the signal as it will be stored.
  RemoveDcOneShot(signal);
  Fade(signal, 0.001, fadeOut);
  Normalize(signal, peak);
  return Sound{std::move(signal)};
}

// A brassy voice with a filter that opens and closes on every note ("wah").
std::vector<float> WahNote(double midi, double seconds, double vibrato, double droop) {
  // The extra 0.1 s holds the envelope's release, so the buffer outlasts the nominal length.
  auto total = static_cast<size_t>((seconds + 0.1) * kSampleRate);
  std::vector<float> out(total);
  Biquad filter = Biquad::Lowpass(500.0, 2.0);
  Adsr env{0.03, 0.1, 0.8, 0.1};
  double phase = 0.0;
  for (size_t n = 0; n < total; ++n) {
    double t = static_cast<double>(n) / kSampleRate;
    // Vibrato in semitones at 5 Hz: nothing for the first 0.25 s, then growing to full depth at
    // 0.45 s.
    double wobble =
        vibrato * std::min(1.0, std::max(0.0, (t - 0.25) / 0.2)) * std::sin(2.0 * kPi * 5.0 * t);
    // The pitch sinks over the last 0.4 s of the hold and goes on sinking through the release.
    // With seconds 1.0 and droop 0.6 the sag starts at 0.6 s, is 0.6 semitones at 1.0 s and nears
    // 0.75 at the end.
    double sag = droop * std::max(0.0, (t - (seconds - 0.4)) / 0.4);
    double hz = MidiToHz(midi + wobble - sag);
    double dt = hz / kSampleRate;
    // The phase is summed step by step because the pitch moves; computing hz * t would make it
    // jump whenever hz changed.
    phase += dt;
    // Retuning every 32 samples, about 0.7 ms, is fine enough for the sweep and spares the work on
    // each sample. Sample 0 is included, so the starting cutoff above is replaced before use.
    if (n % 32 == 0) {
      // The "wah": open climbs to 1 in 0.08 s, then decays. The cutoff goes from 380 Hz to 1880 Hz
      // and is back near 930 Hz at 0.33 s.
      double open = std::min(1.0, t / 0.08) * std::exp(-std::max(0.0, t - 0.08) / 0.25);
      filter.SetLowpass(380.0 + 1500.0 * open, 2.0);
    }
    double tone = Saw(phase, dt);
    out[n] = static_cast<float>(filter.Process(static_cast<float>(tone)) * env.Level(t, seconds));
  }
  return out;
}

void Yelp(std::vector<float>& out, double start, double seconds, double fromHz, double peakHz,
          double toHz, float gain, Random& random) {
  Biquad f1 = Biquad::Bandpass(950.0, 4.0);
  Biquad f2 = Biquad::Bandpass(1900.0, 5.0);
  Biquad f3 = Biquad::Bandpass(2900.0, 6.0);
  Biquad breath = Biquad::Bandpass(3200.0, 1.2);
  constexpr double kRise = 0.035;
  auto total = SampleAt(seconds);
  size_t first = SampleAt(start);
  if (out.size() < first + total) {
    out.resize(first + total, 0.0f);
  }
  double phase = 0.0;
  for (size_t n = 0; n < total; ++n) {
    double t = static_cast<double>(n) / kSampleRate;
    // The pitch leaps up in the first few milliseconds, then sinks: a yelp, not a bark.
    double hz = t < kRise
                    ? fromHz + (peakHz - fromHz) * std::sin(0.5 * kPi * t / kRise)
                    : peakHz + (toHz - peakHz) * std::pow((t - kRise) / (seconds - kRise), 0.7);
    // A quick 1% flutter at 31 Hz roughens the voice.
    hz *= 1.0 + 0.01 * std::sin(2.0 * kPi * 31.0 * t);
    double dt = hz / kSampleRate;
    phase += dt;
    double u = t / seconds;
    // Rounding in SampleAt adds at most half a sample, so u stays below 1 and pow never sees a
    // negative base.
    double env = std::min(1.0, t / 0.006) * std::pow(1.0 - u, 1.4);
    auto source = static_cast<float>(0.6 * Saw(phase, dt) + 0.4 * Pulse(phase, dt, 0.35));
    double voiced = 1.0 * f1.Process(source) + 0.75 * f2.Process(source) +
                    0.35 * f3.Process(source) + 0.12 * source;
    double air = 0.12 * breath.Process(static_cast<float>(random.Bipolar()));
    out[first + n] += gain * static_cast<float>((voiced + air) * env);
  }
}

}  // namespace

Sound RenderWinJingle() {
  std::vector<float> mix;
  // Rising arpeggio C E G C.
  constexpr std::array<int, 4> kRun{72, 76, 79, 84};
  for (size_t i = 0; i < kRun.size(); ++i) {
    double start = 0.11 * static_cast<double>(i);
    // The notes start at 0, 0.11, 0.22 and 0.33 s, each doubled by a bell an octave higher that
    // rings on over the next ones.
    MixAt(mix, SampleAt(start), LeadNote(MidiToHz(kRun[i]), 0.1), 0.55f);
    MixAt(mix, SampleAt(start), BellNote(MidiToHz(kRun[i] + 12), 0.5), 0.25f);
  }
  // The landing chord: held lead, a strummed C major and a low C underneath.
  constexpr double kLand = 0.45;
  MixAt(mix, SampleAt(kLand), LeadNote(MidiToHz(84), 1.0), 0.5f);
  MixAt(mix, SampleAt(kLand), BassNote(MidiToHz(48), 1.0), 0.5f);
  MixAt(mix, SampleAt(kLand), Kick(), 0.4f);
  Random random(11);
  constexpr std::array<int, 4> kChord{60, 64, 67, 72};
  for (size_t i = 0; i < kChord.size(); ++i) {
    // All four strings draw from the same generator in turn, so each starts from different noise.
    std::vector<float> pluck = Pluck(MidiToHz(kChord[i]), 1.5, 0.6, 0.996, random);
    Fade(pluck, 0.0, 0.2);
    // A 15 ms step between strings turns the chord into a strum, from 0.45 s to 0.495 s.
    MixAt(mix, SampleAt(kLand + 0.015 * static_cast<double>(i)), pluck, 0.35f);
  }
  // Sparkles above it all.
  constexpr std::array<int, 5> kSparkles{91, 96, 100, 103, 108};
  for (size_t i = 0; i < kSparkles.size(); ++i) {
    MixAt(mix, SampleAt(kLand + 0.12 + 0.09 * static_cast<double>(i)),
          BellNote(MidiToHz(kSparkles[i]), 0.6), 0.12f);
  }
  // Fixes the dry length before the room is added; with the 0.45 s tail the jingle lasts 2.55 s.
  mix.resize(SampleAt(2.1), 0.0f);
  AddRoom(mix, 0.45, 0.3f);
  return FinishOneShot(std::move(mix), 0.8f, 0.35);
}

Sound RenderFailJingle() {
  std::vector<float> mix;
  // Down by semitones, the last note long, wobbling and sagging.
  MixAt(mix, SampleAt(0.0), WahNote(67, 0.26, 0.0, 0.0), 0.8f);
  // Each short note is 0.36 s long with its release, so it still sounds a little as the next one
  // enters.
  MixAt(mix, SampleAt(0.32), WahNote(66, 0.26, 0.0, 0.0), 0.8f);
  MixAt(mix, SampleAt(0.64), WahNote(65, 0.26, 0.0, 0.0), 0.8f);
  MixAt(mix, SampleAt(0.98), WahNote(64, 1.0, 0.3, 0.6), 0.85f);
  MixAt(mix, SampleAt(0.98), BassNote(MidiToHz(40), 0.9), 0.35f);
  mix.resize(SampleAt(2.0), 0.0f);
  AddRoom(mix, 0.3, 0.25f);
  return FinishOneShot(std::move(mix), 0.75f, 0.3);
}

Sound RenderDogCry() {
  std::vector<float> mix;
  Random random(7);
  Yelp(mix, 0.0, 0.2, 560.0, 1150.0, 640.0, 1.0f, random);
  // Starts 60 ms after the first yelp ends, lower and softer. With the room's tail the cry lasts
  // 0.58 s.
  Yelp(mix, 0.26, 0.24, 520.0, 1020.0, 470.0, 0.85f, random);
  AddRoom(mix, 0.08, 0.12f);
  return FinishOneShot(std::move(mix), 0.8f, 0.04);
}

Sound RenderButtonClick() {
  auto total = SampleAt(0.07);
  std::vector<float> out(total);
  Random random(3);
  Biquad tick = Biquad::Highpass(3000.0, 0.7);
  double phase = 0.0;
  for (size_t n = 0; n < total; ++n) {
    double t = static_cast<double>(n) / kSampleRate;
    // The pitch falls from 1800 Hz towards 900 Hz within a few milliseconds, which gives the pop
    // its snap.
    double hz = 900.0 + 900.0 * std::exp(-t / 0.008);
    phase += hz / kSampleRate;
    double pop = Sine(phase) * std::exp(-t / 0.012) * std::min(1.0, t / 0.0008);
    double noise = tick.Process(static_cast<float>(random.Bipolar())) * std::exp(-t / 0.002);
    out[n] = static_cast<float>(pop + 0.3 * noise);
  }
  return FinishOneShot(std::move(out), 0.5f, 0.01);
}

Sound RenderGlassBreak() {
  const auto total = SampleAt(1.3);
  std::vector<float> out(total, 0.0f);
  Random random(23);
  // The crack: a bright burst of noise over a short low crunch.
  Biquad bright = Biquad::Highpass(2200.0, 0.7);
  Biquad low = Biquad::Lowpass(420.0, 0.8);
  // The noise has nearly died out by 0.12 s. The shards below draw from the same generator, so
  // changing this length also changes every shard.
  for (size_t n = 0; n < SampleAt(0.12); ++n) {
    double t = static_cast<double>(n) / kSampleRate;
    double attack = std::min(1.0, t / 0.001);
    double crack = bright.Process(static_cast<float>(random.Bipolar())) * std::exp(-t / 0.025);
    double crunch = low.Process(static_cast<float>(random.Bipolar())) * std::exp(-t / 0.04);
    out[n] += static_cast<float>(attack * (0.9 * crack + 1.2 * crunch));
  }
  // Shards: short inharmonic rings scattered over the first second, thinning out.
  constexpr int kShards = 46;
  for (int i = 0; i < kShards; ++i) {
    double u = random.Uniform();
    // Squaring u crowds the starts towards the crack: u = 0.5 gives 0.23 s, not 0.455 s.
    double start = 0.005 + 0.9 * u * u;
    double hz = 2400.0 + 5200.0 * random.Uniform();
    double decay = 0.03 + 0.09 * random.Uniform();
    double gain = 0.35 * (1.0 - 0.7 * start) * (0.5 + 0.5 * random.Uniform());
    size_t first = SampleAt(start);
    // Six decay times bring a ring down to about 0.25%, so stopping there is not heard. With u at
    // most 1 a shard starts by 0.905 s, which keeps first below total and the unsigned subtraction
    // from wrapping.
    auto length = std::min(total - first, SampleAt(decay * 6.0));
    for (size_t n = 0; n < length; ++n) {
      double t = static_cast<double>(n) / kSampleRate;
      double ring = Sine(hz * t) + 0.6 * Sine(hz * 1.47 * t) + 0.3 * Sine(hz * 2.09 * t);
      out[first + n] +=
          static_cast<float>(gain * ring * std::exp(-t / decay) * std::min(1.0, t / 0.0005));
    }
  }
  AddRoom(out, 0.1, 0.2f);
  return FinishOneShot(std::move(out), 0.75f, 0.15);
}

Sound RenderBeeBuzz() {
  // Every periodic part completes whole cycles in the loop, so its end meets its start.
  constexpr double kBaseHz = 210.0;
  constexpr double kWobbleHz = 6.0;
  constexpr double kWobbleDepth = 5.0;
  constexpr double kFlutterHz = 12.0;
  // A new loop length must keep each frequency times kBuzzSeconds whole. At 1.0 s that gives 210,
  // 6 and 12 cycles; at 0.75 s the base would stop at 157.5 and click.
  const auto total = SampleAt(kBuzzSeconds);
  std::vector<float> out(total);
  for (size_t n = 0; n < total; ++n) {
    double t = static_cast<double>(n) / kSampleRate;
    // The exact integral of hz below, so no rounding error builds up and the wobble term is back
    // at zero when the loop ends.
    double phase = kBaseHz * t + kWobbleDepth * (1.0 - std::cos(2.0 * kPi * kWobbleHz * t)) /
                                     (2.0 * kPi * kWobbleHz);
    double hz = kBaseHz + kWobbleDepth * std::sin(2.0 * kPi * kWobbleHz * t);
    double dt = hz / kSampleRate;
    double tone = 0.7 * Saw(phase, dt) + 0.3 * Saw(2.0 * phase, 2.0 * dt);
    double flutter = 0.8 + 0.2 * std::sin(2.0 * kPi * kFlutterHz * t);
    out[n] = static_cast<float>(tone * flutter);
  }
  Random random(5);
  std::vector<float> hiss(total);
  for (float& s : hiss) {
    s = static_cast<float>(random.Bipolar());
  }
  Biquad hissBand = Biquad::Bandpass(420.0, 1.5);
  // A filter remembers past input. Run once from rest it would start differently from how it ends,
  // and the seam would be heard.
  ProcessLooped(hiss, [&hissBand](float x) { return hissBand.Process(x); });
  for (size_t n = 0; n < total; ++n) {
    out[n] += 0.25f * hiss[n];
  }
  Biquad body = Biquad::Lowpass(1700.0, 1.1);
  ProcessLooped(out, [&body](float x) { return body.Process(x); });
  // Subtracting one constant and scaling by one factor leave the seam intact, unlike the fades of
  // a one-shot.
  RemoveMean(out);
  Normalize(out, 0.4f);
  return Sound{std::move(out)};
}

}  // namespace soundgen
