// One present of the window host (needs a display): the frame through the colour table into
// the streaming texture, scaled and presented, against the 1/70 s between two retraces.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>

#include "platform/clock.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_stats.h"
#include "platform/sdl/sdl_video.h"
#include "platform/vga.h"

namespace {

constexpr double RetraceMs = 1000.0 / pc::RetraceHz;

void RandomFrame() {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> colour(0, pc::ScreenColours - 1);
  for (auto& row : pc::Vram)
    for (uint8_t& px : row) px = static_cast<uint8_t>(colour(random));
}

void Report(benchmark::State& state, double seconds, int64_t presents) {
  double ms = 1000 * seconds / static_cast<double>(presents);
  state.counters["ms_per_present"] = ms;
  state.counters["retrace_percent"] = 100 * ms / RetraceMs;
  state.SetLabel(pc::sdl::RendererDescription());
}

// A changed frame every time: compare, copy, colour lookup, upload, scale, present.
void BM_WindowPresentNewFrame(benchmark::State& state) {
  std::string error;
  if (!pc::StartWindowHost(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  RandomFrame();
  int64_t presents = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    pc::Vram[0][0] ^= 1;
    presents += pc::sdl::ShowFrameIfChanged();
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Report(state, seconds, presents);
  pc::StopWindowHost();
}
BENCHMARK(BM_WindowPresentNewFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

// The same frame drawn again: scale and present only, the share of the upload shows as the gap.
void BM_WindowPresentSameFrame(benchmark::State& state) {
  std::string error;
  if (!pc::StartWindowHost(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  RandomFrame();
  pc::sdl::ShowFrameIfChanged();
  int64_t presents = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    pc::sdl::RepaintNeeded();
    presents += pc::sdl::ShowFrameIfChanged();
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Report(state, seconds, presents);
  pc::StopWindowHost();
}
BENCHMARK(BM_WindowPresentSameFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
