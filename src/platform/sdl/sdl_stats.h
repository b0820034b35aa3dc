// What the window host has presented, for benchmarks that watch the screen change.
#pragma once
#include <cstdint>

namespace pc::sdl {

uint64_t FramesPresented();
// Host time (microseconds, as Host::Now) just after the last present returned.
uint64_t LastPresentMicros();

}  // namespace pc::sdl
