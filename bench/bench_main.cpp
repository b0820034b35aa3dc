// main of the benchmark binary. With --echo-demo it opens the window and runs the echo
// program instead, for a look by hand (Esc or the close button ends it). Two helpers for
// bench/run.py: --write-pictures DIR writes the test pictures as .ans files, and
// --main-screen-fingerprint prints the fingerprint of the framebuffer right after start-up,
// the frame the window host's frame log shows when the main screen is up; --scaling-probe N
// TOTAL times work with no files in N processes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/program.h"
#include "echo_demo.h"
#include "pictures.h"
#include "hosts/headless/headless.h"
#include "hosts/sdl/sdl_host.h"
#include "pc/vga.h"
#include "scaling_probe.h"

static bool Never() { return false; }

static int EchoDemo() {
  std::string error;
  if (!pc::StartWindowHost(error)) {
    std::fprintf(stderr, "echo demo: %s\n", error.c_str());
    return 1;
  }
  EchoReset();
  EchoLogKeys(true);
  RunEcho(Never);
  pc::StopWindowHost();
  return 0;
}

static int MainScreenFingerprint() {
  pc::headless::Start();
  StartUp();
  std::printf("%016llx\n", static_cast<unsigned long long>(pc::VramFingerprint()));
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--echo-demo") == 0) return EchoDemo();
  if (argc > 2 && std::strcmp(argv[1], "--write-pictures") == 0) return WritePictures(argv[2]) ? 0 : 1;
  if (argc > 1 && std::strcmp(argv[1], "--main-screen-fingerprint") == 0) return MainScreenFingerprint();
  if (argc > 3 && std::strcmp(argv[1], "--scaling-probe") == 0)
    return ScalingProbe(std::atoi(argv[2]), std::atoi(argv[3]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
