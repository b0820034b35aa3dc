// SDL's key events in the terms of the key translation: physical key, layout label, modifiers.
#pragma once
#include <SDL.h>

#include "hosts/keymap.h"

namespace pc::sdl {

HostKey HostKeyOf(SDL_Scancode scancode);
// The character the layout prints on the key, 0 for keys without one.
char32_t LabelOf(SDL_Keycode keycode);
HostMods HostModsOf(Uint16 mod);

}  // namespace pc::sdl
