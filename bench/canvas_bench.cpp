// A full redraw of the canvas (every cell filled and its glyph drawn) against plain memset of
// the same pixels, and of the whole framebuffer, as the floor no drawing can go below.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/program.h"
#include "canvas/canvas.h"
#include "pictures.h"
#include "hosts/headless/headless.h"
#include "pc/vga.h"

namespace {

constexpr int CanvasTopPx = CellTop(0);
constexpr int CanvasRowsPx = ShownRows * 8;
constexpr int CanvasPixels = pc::ScreenWidth * CanvasRowsPx;

// The editor's start-up on the headless host, then a canvas with no blank cell.
void NoiseCanvas() {
  pc::headless::Start();
  StartUp();
  Pictures[0].draw();
}

void BM_CanvasRedrawRows(benchmark::State& state) {
  NoiseCanvas();
  for (auto _ : state) {
    RedrawRows(0, ShownRows - 1);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = CanvasPixels;
}
BENCHMARK(BM_CanvasRedrawRows)->Unit(benchmark::kMicrosecond);

// The canvas's rows are whole framebuffer rows, so its pixels are one run of bytes.
void BM_MemsetCanvasPixels(benchmark::State& state) {
  uint8_t colour = 0;
  for (auto _ : state) {
    std::memset(&pc::Vram[CanvasTopPx][0], colour++ & 0x0F, CanvasPixels);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = CanvasPixels;
}
BENCHMARK(BM_MemsetCanvasPixels)->Unit(benchmark::kMicrosecond);

void BM_MemsetFramebuffer(benchmark::State& state) {
  uint8_t colour = 0;
  for (auto _ : state) {
    std::memset(pc::Vram, colour++ & 0x0F, sizeof pc::Vram);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = sizeof pc::Vram;
}
BENCHMARK(BM_MemsetFramebuffer)->Unit(benchmark::kMicrosecond);

}  // namespace
