// screen_probe SHOT.png X Y [X Y ...]: the colours of screen pixels in an F12 screenshot, one
// "rrggbb" a line; screen_probe SHOT.png --count X1 Y1 X2 Y2 RRGGBB: how many pixels of the
// rectangle (both corners included) show that colour. The window tests wait on these before
// they click, so that a click never lands before the box or the highlight it aims at is up.
// Exit code 1 when the file cannot be read yet (it may be half written), 2 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/png.h"

namespace {
constexpr const char* Usage =
    "usage: screen_probe SHOT.png X Y [X Y ...]\n"
    "       screen_probe SHOT.png --count X1 Y1 X2 Y2 RRGGBB\n";

std::vector<uint32_t> Rgb;  // the shot's pixels, 0xRRGGBB
int Width = 0, Height = 0;
}  // namespace

static bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < Width && y < Height; }

static uint32_t At(int x, int y) { return Rgb[static_cast<size_t>(y) * Width + x]; }

static int PrintPixels(int argc, char** argv) {
  for (int i = 2; i + 1 < argc; i += 2) {
    int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
    if (!Inside(x, y)) {
      std::fprintf(stderr, "screen_probe: %d,%d lies outside the %dx%d shot\n", x, y, Width, Height);
      return 2;
    }
    std::printf("%06x\n", static_cast<unsigned>(At(x, y)));
  }
  return 0;
}

static int CountColour(char** argv) {
  int x1 = std::atoi(argv[3]), y1 = std::atoi(argv[4]), x2 = std::atoi(argv[5]),
      y2 = std::atoi(argv[6]);
  uint32_t colour = static_cast<uint32_t>(std::strtoul(argv[7], nullptr, 16));
  if (!Inside(x1, y1) || !Inside(x2, y2) || x1 > x2 || y1 > y2) {
    std::fputs(Usage, stderr);
    return 2;
  }
  int count = 0;
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++) count += At(x, y) == colour;
  std::printf("%d\n", count);
  return 0;
}

int main(int argc, char** argv) {
  bool counting = argc == 8 && std::strcmp(argv[2], "--count") == 0;
  if (!counting && (argc < 4 || argc % 2 != 0)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  if (!pc::ReadPngRgb(argv[1], Rgb, Width, Height)) return 1;
  return counting ? CountColour(argv) : PrintPixels(argc, argv);
}
