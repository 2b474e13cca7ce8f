#pragma once

#include <array>
#include <vector>

#include "tools/soundgen/sound.h"

namespace soundgen {

/// Tempo of the background tune.
inline constexpr double kTempoBpm = 120.0;
/// Eighth notes in one 4/4 bar.
inline constexpr int kEighthsPerBar = 8;

/// A chord as its root (MIDI) and the pitch classes (0-11) it is made of.
struct Chord {
  int root = 0;
  std::array<int, 3> pitchClasses{};
};

/// One melody note: MIDI pitch, start and length in eighth notes from the start of the loop.
struct MelodyNote {
  int pitch = 0;
  int start = 0;
  int length = 0;
};

/// The background tune as notes: one chord per bar, and the lead melody.
struct Score {
  std::vector<Chord> bars;
  std::vector<MelodyNote> melody;
};

/// The tune: C major, bars of I-V-vi-IV twice, then IV-V-iii-vi and IV-V-I-V, which leads
/// back to the first bar when it loops.
const Score& BackgroundScore();

/// Seconds in one bar.
double BarSeconds();

/// The looping background tune: bass, strummed chords, lead melody with echo, soft drums,
/// in a small room. Exactly as long as the score; its end runs straight into its start.
Sound RenderBackgroundTune();

/// The same notes played `repeats` times end to end with no loop tricks, unscaled: what a
/// listener hears while the loop repeats. RenderBackgroundTune must match any middle
/// repetition of it.
Sound RenderBackgroundTuneRepeated(int repeats);

}  // namespace soundgen
