// The editor in a window.
#include <cstdio>
#include <string>

#include "app/program.h"
#include "platform/sdl/sdl_host.h"

int main() {
  std::string error;
  if (!pc::StartWindowHost(error)) {
    std::fprintf(stderr, "ansimal: %s\n", error.c_str());
    return 1;
  }
  int code = RunProgram();
  pc::StopWindowHost();
  return code;
}
