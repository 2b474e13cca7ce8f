/*
 * Holds the background tune as notes and renders it to samples. BackgroundScore gives chords and
 * melody, ScoreEvents turns them into placed sounds, these are summed into one bus per instrument
 * group, and MixDown adds echo and room. Two renderers share those steps: one wraps everything
 * round a single loop, the other plays the loop several times in a row. They can only agree while
 * ScoreEvents yields the same events on every call and MixDown gets its effects run through the
 * function passed in.
 */
#include "tools/soundgen/music.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "tools/soundgen/instruments.h"
#include "tools/soundgen/synth.h"

namespace soundgen {
namespace {

// Pitch classes.
constexpr int kC = 0, kD = 2, kE = 4, kF = 5, kG = 7, kA = 9, kB = 11;

// The root is the MIDI note the bass line builds on; the pitch classes are voiced separately for
// the strums.
const Chord kChordC{48, {kC, kE, kG}};
const Chord kChordG{43, {kG, kB, kD}};
const Chord kChordAm{45, {kA, kC, kE}};
const Chord kChordF{41, {kF, kA, kC}};
const Chord kChordEm{40, {kE, kG, kB}};

// MIDI numbers of the melody range.
constexpr int kB4 = 71, kC5 = 72, kD5 = 74, kE5 = 76, kF5 = 77, kG5 = 79, kA5 = 81, kB5 = 83,
              kC6 = 84, kD6 = 86, kA4 = 69;

// An eighth is half a beat, so 60 / tempo / 2: 0.25 s at 120 beats per minute.
double EighthSeconds() {
  return 30.0 / kTempoBpm;
}

size_t SampleAt(double seconds) {
  return static_cast<size_t>(std::lround(seconds * kSampleRate));
}

// Bars written as (pitch, length in eighths), laid end to end.
using Phrase = std::vector<std::pair<int, int>>;

// The position runs on across bars and is not checked against them. Each bar must therefore add up
// to 8 eighths, as 2+2+1+1+2 does, or all later notes slip against the chords.
std::vector<MelodyNote> Lay(const std::vector<Phrase>& bars) {
  std::vector<MelodyNote> notes;
  int at = 0;
  for (const Phrase& bar : bars) {
    for (auto [pitch, length] : bar) {
      notes.push_back({pitch, at, length});
      at += length;
    }
  }
  return notes;
}

// Chord tones voiced close together around middle C.
std::vector<int> Voicing(const Chord& chord) {
  std::vector<int> notes;
  for (int pc : chord.pitchClasses) {
    // Adding 12 keeps the left side of % from going negative, and the result lies in 55 to 66. For
    // C major, C gives 55 + 5 = 60, E gives 64 and G gives 55.
    int note = 55 + (pc - 7 + 12) % 12;  // at or above G3 (MIDI 55, pitch class 7)
    notes.push_back(note);
  }
  return notes;
}

}  // namespace

const Score& BackgroundScore() {
  // Built on the first call and kept, so the returned reference stays valid and every caller sees
  // the same score.
  static const Score score = [] {
    Score s;
    s.bars = {kChordC, kChordG, kChordAm, kChordF,  kChordC, kChordG, kChordAm, kChordF,
              kChordF, kChordG, kChordEm, kChordAm, kChordF, kChordG, kChordC,  kChordG};
    s.melody = Lay({
        {{kE5, 2}, {kG5, 2}, {kE5, 1}, {kD5, 1}, {kC5, 2}},            // C
        {{kD5, 2}, {kG5, 2}, {kB4, 1}, {kC5, 1}, {kD5, 2}},            // G
        {{kE5, 2}, {kA5, 2}, {kA5, 1}, {kG5, 1}, {kE5, 2}},            // Am
        {{kF5, 3}, {kE5, 1}, {kC5, 2}, {kA4, 2}},                      // F
        {{kE5, 2}, {kG5, 2}, {kC6, 2}, {kG5, 2}},                      // C
        {{kB5, 2}, {kA5, 1}, {kG5, 1}, {kD5, 4}},                      // G
        {{kC6, 2}, {kB5, 1}, {kA5, 1}, {kE5, 2}, {kA5, 2}},            // Am
        {{kA5, 2}, {kG5, 1}, {kF5, 1}, {kC5, 4}},                      // F
        {{kA5, 1}, {kA5, 1}, {kC6, 2}, {kA5, 2}, {kF5, 2}},            // F
        {{kG5, 1}, {kG5, 1}, {kB5, 2}, {kG5, 2}, {kD5, 2}},            // G
        {{kE5, 1}, {kG5, 1}, {kB5, 2}, {kG5, 1}, {kA5, 1}, {kB5, 2}},  // Em
        {{kA5, 3}, {kG5, 1}, {kE5, 2}, {kC5, 2}},                      // Am
        {{kF5, 2}, {kA5, 2}, {kC6, 2}, {kA5, 2}},                      // F
        {{kB5, 2}, {kD6, 2}, {kB5, 2}, {kG5, 2}},                      // G
        {{kC6, 4}, {kG5, 2}, {kE5, 2}},                                // C
        {{kD5, 3}, {kE5, 1}, {kD5, 2}, {kB4, 2}},                      // G, back to the top
    });
    return s;
  }();
  return score;
}

double BarSeconds() {
  return kEighthsPerBar * EighthSeconds();
}

namespace {

// kBusCount sizes the Buses array and must stay last.
enum Bus { kBass, kChords, kLead, kDrums, kBusCount };

// One sound placed in the loop: which bus, from which sample, how loud.
struct Event {
  Bus bus;
  size_t start;
  std::vector<float> samples;
  float gain;
};

std::vector<Event> ScoreEvents() {
  const Score& score = BackgroundScore();
  const double eighth = EighthSeconds();
  std::vector<Event> events;
  // One generator with a fixed seed feeds plucks, snares and hats in the order they are made. Both
  // renderers thus get the same noise, while adding or moving an event changes all the noise after
  // it.
  Random random(4);
  // The kick uses no noise, so one rendering serves for every beat.
  const std::vector<float> kick = Kick();
  for (size_t bar = 0; bar < score.bars.size(); ++bar) {
    const Chord& chord = score.bars[bar];
    double barStart = static_cast<double>(bar) * BarSeconds();
    // Bass: root, root, fifth, root, octave, fifth, in a bouncy eighth-note line.
    constexpr std::array<std::pair<int, int>, 6> kBassLine{
        {{0, 2}, {0, 1}, {7, 1}, {0, 2}, {12, 1}, {7, 1}}};
    int at = 0;
    for (auto [interval, eighths] : kBassLine) {
      double hz = MidiToHz(chord.root + interval);
      events.push_back(
          {kBass, SampleAt(barStart + at * eighth), BassNote(hz, eighths * eighth * 0.85), 1.0f});
      at += eighths;
    }
    // Strums on a down-down-up-up-down-up pattern; up strums are softer and run high to low.
    constexpr std::array<std::pair<int, float>, 6> kStrums{
        {{0, 1.0f}, {2, 0.8f}, {3, 0.55f}, {5, 0.55f}, {6, 0.8f}, {7, 0.5f}}};
    std::vector<int> voicing = Voicing(chord);
    for (auto [slot, velocity] : kStrums) {
      // The direction is read from the velocity, so moving a value across 0.6 also reverses the
      // order of the strings.
      bool up = velocity < 0.6f;
      for (size_t string = 0; string < voicing.size(); ++string) {
        size_t order = up ? voicing.size() - 1 - string : string;
        double start = barStart + slot * eighth + 0.012 * static_cast<double>(string);
        std::vector<float> pluck = Pluck(MidiToHz(voicing[order]), 0.7, 0.5, 0.992, random);
        Fade(pluck, 0.0, 0.05);
        events.push_back({kChords, SampleAt(start), std::move(pluck), velocity});
      }
    }
    // Drums: kick on one and three, snare on two and four, soft hats on every eighth.
    for (int beat = 0; beat < 4; ++beat) {
      // A beat is two eighths, so the four hits fall at 0, 0.5, 1.0 and 1.5 s of the bar.
      double start = barStart + 2 * beat * eighth;
      if (beat % 2 == 0) {
        events.push_back({kDrums, SampleAt(start), kick, 0.5f});
      } else {
        events.push_back({kDrums, SampleAt(start), Snare(random), 0.35f});
      }
    }
    for (int slot = 0; slot < kEighthsPerBar; ++slot) {
      float accent = slot % 2 == 0 ? 0.14f : 0.09f;
      events.push_back({kDrums, SampleAt(barStart + slot * eighth), Hat(random), accent});
    }
  }
  for (const MelodyNote& note : score.melody) {
    events.push_back({kLead, SampleAt(note.start * eighth),
                      LeadNote(MidiToHz(note.pitch), note.length * eighth * 0.9), 1.0f});
  }
  return events;
}

using Buses = std::array<std::vector<float>, kBusCount>;
using EffectRunner = std::function<void(std::vector<float>&, const std::function<float(float)>&)>;

// The lead gets a dotted-eighth echo; chords and lead share a small room.
std::vector<float> MixDown(const Buses& buses, const EffectRunner& run) {
  // All buses must have the length of the lead bus, since this one length indexes them all.
  const size_t length = buses[kLead].size();
  std::vector<float> echo = buses[kLead];
  // One and a half eighths is a dotted sixteenth of a whole beat pair, 0.375 s at this tempo.
  Echo delay(1.5 * EighthSeconds(), 0.3);
  run(echo, [&delay](float x) { return delay.Process(x); });
  std::vector<float> mix(length, 0.0f);
  std::vector<float> send(length, 0.0f);
  for (size_t n = 0; n < length; ++n) {
    float lead = buses[kLead][n] + 0.3f * echo[n];
    mix[n] = 0.36f * buses[kBass][n] + 0.34f * buses[kChords][n] + 0.45f * lead +
             0.45f * buses[kDrums][n];
    // The bass is kept out of the room, where it would turn muddy, and the drums send only a
    // trace.
    send[n] = 0.3f * buses[kChords][n] + 0.3f * lead + 0.05f * buses[kDrums][n];
  }
  Reverb room(0.55, 0.35);
  run(send, [&room](float x) { return room.Process(x); });
  for (size_t n = 0; n < length; ++n) {
    mix[n] += 0.35f * send[n];
  }
  return mix;
}

// Rounds once for the whole loop, so no error adds up bar by bar: 16 bars of 2 s make 1411200
// samples.
size_t LoopLength() {
  return SampleAt(static_cast<double>(BackgroundScore().bars.size()) * BarSeconds());
}

}  // namespace

Sound RenderBackgroundTune() {
  const size_t length = LoopLength();
  Buses buses;
  for (std::vector<float>& bus : buses) {
    bus.assign(length, 0.0f);
  }
  for (const Event& event : ScoreEvents()) {
    // Sounds near the end run past it, such as a pluck at 31.75 s in a loop of 32 s; their tails
    // are carried round to the start.
    MixLooped(buses[event.bus], event.start, event.samples, event.gain);
  }
  std::vector<float> mix = MixDown(buses, ProcessLooped);
  // Done once on the full mix, so the balance between the buses is kept.
  RemoveMean(mix);
  Normalize(mix, 0.7f);
  return Sound{std::move(mix)};
}

Sound RenderBackgroundTuneRepeated(int repeats) {
  const size_t length = LoopLength();
  Buses buses;
  for (std::vector<float>& bus : buses) {
    bus.assign(length * static_cast<size_t>(repeats), 0.0f);
  }
  for (const Event& event : ScoreEvents()) {
    for (int r = 0; r < repeats; ++r) {
      // Tails spill into the next repetition, as they would for a listener. The first one lacks
      // tails from before it and the last is cut at the end of the bus, so only those between are
      // typical of the loop.
      size_t start = event.start + static_cast<size_t>(r) * length;
      std::vector<float>& bus = buses[event.bus];
      for (size_t i = 0; i < event.samples.size() && start + i < bus.size(); ++i) {
        bus[start + i] += event.gain * event.samples[i];
      }
    }
  }
  std::vector<float> mix =
      MixDown(buses, [](std::vector<float>& signal, const std::function<float(float)>& effect) {
        // A single pass from rest, with the echo and reverb carrying their state from one
        // repetition into the next.
        for (float& s : signal) {
          s = effect(s);
        }
      });
  // No mean is removed and no peak is set, so a comparison with the loop has to allow for an
  // offset and a scale.
  return Sound{std::move(mix)};
}

}  // namespace soundgen
