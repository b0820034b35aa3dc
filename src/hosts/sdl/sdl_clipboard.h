// The desktop's clipboard read on X11 over a connection of its own, in pieces of any number.
#pragma once
#include "pc/host.h"

namespace pc::sdl {

// False where SDL does not run on X11 (the caller then asks SDL). An owner that does not
// answer within a second is left the owner, and nothing is read.
bool ReadX11Clipboard(ClipboardRead& out);

}  // namespace pc::sdl
