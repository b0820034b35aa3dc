// One present of the window host (needs a display), against the 1/70 s between two retraces:
// a whole new frame, a frame changed in one row, the same frame again. CPU time is the whole
// process's (all threads), wall time as the program waits for it.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>

#include "pc/clock.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/sdl_stats.h"
#include "hosts/sdl/sdl_video.h"
#include "pc/vga.h"

namespace {

constexpr double RetraceMs = 1000.0 / pc::RetraceHz;

void RandomFrame(unsigned seed = 3) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> colour(0, pc::ScreenColours - 1);
  for (auto& row : pc::Vram)
    for (uint8_t& px : row) px = static_cast<uint8_t>(colour(random));
  pc::VramWritten();
}

// Wall time and CPU time of every thread of the process, from the start of the loop.
struct Stopwatch {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = ProcessCpuSeconds();
  static double ProcessCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }
};

void Report(benchmark::State& state, const Stopwatch& since, int64_t presents) {
  double wallMs = 1000 * std::chrono::duration<double>(std::chrono::steady_clock::now() - since.wall).count();
  double cpuMs = 1000 * (Stopwatch::ProcessCpuSeconds() - since.cpu);
  double n = static_cast<double>(presents);
  state.counters["wall_ms"] = wallMs / n;
  state.counters["cpu_ms"] = cpuMs / n;
  state.counters["wall_retrace_percent"] = 100 * wallMs / n / RetraceMs;
  state.counters["cpu_retrace_percent"] = 100 * cpuMs / n / RetraceMs;
  state.SetLabel(pc::sdl::RendererDescription());
}

// Every row new every time: compare, scale, send the whole picture.
void BM_WindowPresentNewFrame(benchmark::State& state) {
  std::string error;
  if (!pc::StartWindowHost(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  static uint8_t frames[2][pc::ScreenHeight][pc::ScreenWidth];
  for (unsigned k = 0; k < 2; k++) {
    RandomFrame(k + 3);
    std::memcpy(frames[k], pc::Vram, sizeof pc::Vram);
  }
  int64_t presents = 0;
  Stopwatch start;
  for (auto _ : state) {
    std::memcpy(pc::Vram, frames[presents % 2], sizeof pc::Vram);
    pc::VramWritten();
    presents += pc::sdl::ShowFrameIfChanged();
  }
  Report(state, start, presents);
  pc::StopWindowHost();
}
BENCHMARK(BM_WindowPresentNewFrame)->Unit(benchmark::kMillisecond)->Iterations(200)->MeasureProcessCPUTime();

// One cell row's worth of change, as typing a key makes it.
void BM_WindowPresentOneRow(benchmark::State& state) {
  std::string error;
  if (!pc::StartWindowHost(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  RandomFrame();
  pc::sdl::ShowFrameIfChanged();
  int64_t presents = 0;
  Stopwatch start;
  for (auto _ : state) {
    pc::Vram[100][0] ^= 1;
    pc::VramWritten();
    presents += pc::sdl::ShowFrameIfChanged();
  }
  Report(state, start, presents);
  pc::StopWindowHost();
}
BENCHMARK(BM_WindowPresentOneRow)->Unit(benchmark::kMillisecond)->Iterations(200)->MeasureProcessCPUTime();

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
  Stopwatch start;
  for (auto _ : state) {
    pc::sdl::RepaintNeeded();
    presents += pc::sdl::ShowFrameIfChanged();
  }
  Report(state, start, presents);
  pc::StopWindowHost();
}
BENCHMARK(BM_WindowPresentSameFrame)->Unit(benchmark::kMillisecond)->Iterations(200)->MeasureProcessCPUTime();

}  // namespace
