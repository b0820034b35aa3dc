// screen_probe SHOT.png X Y [X Y ...]: the colours of screen pixels in an F12 screenshot, one
// "rrggbb" a line, so the window tests can wait for a dialog to be up before they click.
// Exit code 1 when the file cannot be read yet (it may be half written), 2 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/png.h"

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fputs("usage: screen_probe SHOT.png X Y [X Y ...]\n", stderr);
    return 2;
  }
  std::vector<uint32_t> rgb;
  int w = 0, h = 0;
  if (!pc::ReadPngRgb(argv[1], rgb, w, h)) return 1;
  for (int i = 2; i + 1 < argc; i += 2) {
    int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
    if (x < 0 || y < 0 || x >= w || y >= h) {
      std::fprintf(stderr, "screen_probe: %d,%d lies outside the %dx%d shot\n", x, y, w, h);
      return 2;
    }
    std::printf("%06x\n", static_cast<unsigned>(rgb[static_cast<size_t>(y) * w + x]));
  }
  return 0;
}
