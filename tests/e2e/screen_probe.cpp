// screen_probe SHOT.png X Y [X Y ...]: the colours of screen pixels in an F12 screenshot, one
// "rrggbb" a line; screen_probe SHOT.png --count X1 Y1 X2 Y2 RRGGBB: how many pixels of the
// rectangle (both corners included) show that colour. The window tests wait on these before
// they click, so that a click never lands before the box or the highlight it aims at is up.
// screen_probe SHOT.png --sketch: the shot as text, one character per 8x8 pixels, for a
// failure's log.
// Exit code 1 when the file cannot be read yet (it may be half written), 2 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/png.h"

namespace {
constexpr const char* Usage =
    "usage: screen_probe SHOT.png X Y [X Y ...]\n"
    "       screen_probe SHOT.png --count X1 Y1 X2 Y2 RRGGBB\n"
    "       screen_probe SHOT.png --sketch\n";

// The colours of the editor's table and a letter for each; anything else is '?'.
struct Named {
  uint32_t Rgb;
  char Letter;
};
constexpr Named Letters[] = {
    {0x000000, ' '}, {0x514528, '.'}, {0xa69255, ':'}, {0xffdf86, '#'}, {0x302414, ','},
    {0xff0000, 'r'}, {0x00ff00, 'g'}, {0xffff00, 'y'}, {0x0000ff, 'b'}, {0xff00ff, 'm'},
    {0x00ffff, 'c'}, {0xffffff, 'w'},
};
constexpr int SketchCell = 8;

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

// Each 8x8 square shows the letter of its commonest colour.
static int Sketch() {
  for (int top = 0; top < Height; top += SketchCell) {
    std::string line;
    for (int left = 0; left < Width; left += SketchCell) {
      int counts[sizeof Letters / sizeof Letters[0] + 1] = {};
      for (int y = top; y < top + SketchCell && y < Height; y++)
        for (int x = left; x < left + SketchCell && x < Width; x++) {
          int k = 0;
          while (k < static_cast<int>(std::size(Letters)) && Letters[k].Rgb != At(x, y)) k++;
          counts[k]++;
        }
      int best = 0;
      for (int k = 1; k <= static_cast<int>(std::size(Letters)); k++)
        if (counts[k] > counts[best]) best = k;
      line += best < static_cast<int>(std::size(Letters)) ? Letters[best].Letter : '?';
    }
    std::printf("|%s|\n", line.c_str());
  }
  return 0;
}

int main(int argc, char** argv) {
  bool counting = argc == 8 && std::strcmp(argv[2], "--count") == 0;
  bool sketching = argc == 3 && std::strcmp(argv[2], "--sketch") == 0;
  if (!counting && !sketching && (argc < 4 || argc % 2 != 0)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  if (!pc::ReadPngRgb(argv[1], Rgb, Width, Height)) return 1;
  if (sketching) return Sketch();
  return counting ? CountColour(argv) : PrintPixels(argc, argv);
}
