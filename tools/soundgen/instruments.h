#pragma once

#include <vector>

#include "tools/soundgen/synth.h"

namespace soundgen {

/// A round, plucky bass note held for `seconds` (the release rings a little longer).
std::vector<float> BassNote(double hz, double seconds);
/// The lead voice: a soft pulse and triangle with a vibrato that fades in.
std::vector<float> LeadNote(double hz, double seconds);
/// A glockenspiel-like bell: inharmonic partials that die away fast, highest first.
std::vector<float> BellNote(double hz, double seconds);
/// A soft kick drum.
std::vector<float> Kick();
/// A soft snare: band-passed noise over a short tone.
std::vector<float> Snare(Random& random);
/// A closed hi-hat tick.
std::vector<float> Hat(Random& random);

}  // namespace soundgen
