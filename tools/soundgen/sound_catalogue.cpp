/*
 * Pairs each output file name with the function that renders its sound and a flag for looping.
 */
#include "tools/soundgen/sound_catalogue.h"

#include "tools/soundgen/effects.h"
#include "tools/soundgen/music.h"

namespace soundgen {

const std::vector<SoundEntry>& SoundCatalogue() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::vector<SoundEntry> entries{
      {"music.wav", RenderBackgroundTune, true}, {"win.wav", RenderWinJingle, false},
      {"fail.wav", RenderFailJingle, false},     {"dog_cry.wav", RenderDogCry, false},
      {"click.wav", RenderButtonClick, false},   {"glass_break.wav", RenderGlassBreak, false},
      {"bee_buzz.wav", RenderBeeBuzz, true},
  };
  return entries;
}

}  // namespace soundgen
