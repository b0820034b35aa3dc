// The speaker's tone as a square wave on the host's sound device, opened on first use.
#pragma once

namespace pc::sdl {

// Square wave at hz, silence with 0; without a sound device, silence and no error.
void Tone(int hz);
void CloseAudio();

}  // namespace pc::sdl
