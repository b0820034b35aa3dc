// What the window host has presented, for benchmarks that watch the screen change.
#pragma once
#include <cstdint>
#include <string>

namespace pc::sdl {

uint64_t FramesPresented();
// Host time (microseconds, as Host::Now) when the last present began and when it returned.
uint64_t LastPresentStartMicros();
uint64_t LastPresentMicros();
// The SDL render driver in use and the size it draws at ("opengl 1280x960"), "" without a window.
std::string RendererDescription();

}  // namespace pc::sdl
