// Placeholder until the window host lands.
#include "platform/sdl/sdl_host.h"

namespace pc {
bool StartWindowHost(std::string& error) {
  error = "the window host is not built yet";
  return false;
}
void StopWindowHost() {}
}  // namespace pc
