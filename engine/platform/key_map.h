#pragma once

#include <cstdint>

#include "engine/input/input.h"

namespace engine {

/// The engine key for an SDL key code (SDL_Keycode); Key::Unknown for keys the engine does
/// not name. Android's back key is Escape, the desktop's back action.
Key KeyFromSdl(std::int32_t keycode);

}  // namespace engine
