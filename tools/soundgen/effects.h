#pragma once

#include "tools/soundgen/sound.h"

namespace soundgen {

/// A rising arpeggio into a bright major chord, for a won level (about 2.5 s).
Sound RenderWinJingle();
/// A falling, drooping "wah wah" phrase, for a lost level (about 2.3 s).
Sound RenderFailJingle();
/// Two short yelps of a stung dog (about 0.5 s).
Sound RenderDogCry();
/// A short soft pop for buttons (under 0.1 s).
Sound RenderButtonClick();
/// A crack and a shower of tinkling shards (about 1.3 s).
Sound RenderGlassBreak();
/// Seconds in one loop of the bee buzz.
inline constexpr double kBuzzSeconds = 1.0;
/// A seamless loop of a bee's buzz.
Sound RenderBeeBuzz();

}  // namespace soundgen
