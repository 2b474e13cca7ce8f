/*
 * Translates SDL key codes to engine keys, by offset for letters, digits and F1 to F12 and by a
 * switch for the rest. The offsets need the Key enumerators to run in the same unbroken order as
 * SDL's codes: SDLK_d is SDLK_a + 3, so it becomes Key::A + 3.
 */
#include "engine/platform/key_map.h"

#include <SDL2/SDL_keycode.h>

namespace engine {

Key KeyFromSdl(std::int32_t keycode) {
  if (keycode >= SDLK_a && keycode <= SDLK_z) {
    return static_cast<Key>(static_cast<int>(Key::A) + (keycode - SDLK_a));
  }
  if (keycode >= SDLK_0 && keycode <= SDLK_9) {
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (keycode - SDLK_0));
  }
  if (keycode >= SDLK_F1 && keycode <= SDLK_F12) {
    return static_cast<Key>(static_cast<int>(Key::F1) + (keycode - SDLK_F1));
  }
  switch (keycode) {
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Escape;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_LEFT:
      return Key::LeftArrow;
    case SDLK_RIGHT:
      return Key::RightArrow;
    case SDLK_UP:
      return Key::UpArrow;
    case SDLK_DOWN:
      return Key::DownArrow;
    default:
      return Key::Unknown;
  }
}

}  // namespace engine
