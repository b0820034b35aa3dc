#include "scaling_probe.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "canvas/canvas.h"
#include "pictures.h"
#include "hosts/headless/headless.h"
#include "hosts/png.h"
#include "pc/vga.h"

namespace {

constexpr size_t LoopBytes = 256 * 1024;  // about the framebuffer's part and the compressor's tables
constexpr int LoopRounds = 12;            // a round of the loop is about as long as a conversion

volatile size_t Sink = 0;  // keeps the results from being optimised away

void ConvertInMemory(int count) {
  pc::headless::Start();
  StartUp();
  std::string png;
  for (int i = 0; i < count; i++) {
    Pictures[i % PictureCount].draw();
    RedrawRows(0, ShownRows - 1);
    pc::EncodeIndexedPng(&pc::Vram[CellTop(0)][0], pc::ScreenWidth, ShownRows * 8, png);
    Sink = Sink + png.size();
  }
}

void LoopOverBuffers(int count) {
  std::vector<uint8_t> a(LoopBytes, 1), b(LoopBytes, 2);
  for (int i = 0; i < count * LoopRounds; i++) {
    for (size_t k = 0; k < LoopBytes; k += 64) a[k] = static_cast<uint8_t>(a[k] + b[k * 7919 % LoopBytes]);
    std::memcpy(b.data(), a.data(), LoopBytes);
  }
  Sink = Sink + a[0];
}

// Wall ms of `processes` forked processes, each doing its share of `total`.
double Timed(int processes, int total, void (*work)(int)) {
  auto start = std::chrono::steady_clock::now();
  for (int p = 0; p < processes; p++) {
    if (fork() == 0) {
      work(total / processes + (p < total % processes));
      _exit(0);
    }
  }
  while (wait(nullptr) > 0) {
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int ScalingProbe(int processes, int total) {
  if (processes < 1 || total < processes) return 1;
  double convert = Timed(processes, total, ConvertInMemory);
  double loop = Timed(processes, total, LoopOverBuffers);
  std::printf("%.2f %.2f\n", convert, loop);
  return 0;
}
