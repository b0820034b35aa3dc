// What the window host has presented, for benchmarks that watch the screen change.
#pragma once
#include <cstdint>

namespace pc::sdl {

uint64_t FramesPresented();
// Host time (microseconds, as Host::Now) when the last present began and when it returned.
uint64_t LastPresentStartMicros();
uint64_t LastPresentMicros();
// The SDL render driver in use ("software", "opengl", ...), or "" without a window.
const char* RendererName();

}  // namespace pc::sdl
