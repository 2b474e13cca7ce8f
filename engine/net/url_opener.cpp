/*
 * Passes a null-terminated copy of the address to SDL and reports its failure text.
 */
#include "engine/net/url_opener.h"

#include <SDL2/SDL.h>

namespace engine {

bool SdlUrlOpener::Open(std::string_view url, std::string& error) {
  const std::string text(url);
  if (SDL_OpenURL(text.c_str()) != 0) {
    error = SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace engine
