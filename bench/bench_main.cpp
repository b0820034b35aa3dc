// main of the benchmark binary. With --echo-demo it opens the window and runs the echo
// program instead, for a look by hand (Esc or the close button ends it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "echo_demo.h"
#include "platform/sdl/sdl_host.h"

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

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--echo-demo") == 0) return EchoDemo();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
