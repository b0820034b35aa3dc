// The colour table as two runs of DAC bytes; the DAC keeps the low six bits, so FFh reads 63.
#include "app/palette.h"

#include <cstdint>

#include "pc/vga.h"

namespace {
constexpr uint8_t InterfaceRun[24] = {
    0x00, 0x00, 0x00,  // 0 black
    0x14, 0x11, 0x0A,  // 1 dark brown
    0x29, 0x24, 0x15,  // 2 middle brown
    0x3F, 0x37, 0x21,  // 3 light beige
    0x0C, 0x09, 0x05,  // 4 darkest brown
    0x00, 0x00, 0x00,  // 5
    0x00, 0x00, 0x00,  // 6 (colour 6 shows entry 20)
    0x00, 0x00, 0x00,  // 7 black, colour number 0
};
constexpr uint8_t AnsiRunStart = 0x38;  // entry 56, shown by screen colour 8
constexpr uint8_t AnsiRun[21] = {
    0xFF, 0x00, 0x00,  // red
    0x00, 0xFF, 0x00,  // green
    0xFF, 0xFF, 0x00,  // yellow
    0x00, 0x00, 0xFF,  // blue
    0xFF, 0x00, 0xFF,  // magenta
    0x00, 0xFF, 0xFF,  // cyan
    0xFF, 0xFF, 0xFF,  // white
};
// The VGA text colours in ANSI order, six bits a component: two thirds for the plain ones,
// one third more for the bright ones (yellow's plain form is brown).
constexpr uint8_t SceneColours[16][3] = {
    {0x00, 0x00, 0x00}, {0x2A, 0x00, 0x00}, {0x00, 0x2A, 0x00}, {0x2A, 0x15, 0x00},
    {0x00, 0x00, 0x2A}, {0x2A, 0x00, 0x2A}, {0x00, 0x2A, 0x2A}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x3F, 0x15, 0x15}, {0x15, 0x3F, 0x15}, {0x3F, 0x3F, 0x15},
    {0x15, 0x15, 0x3F}, {0x3F, 0x15, 0x3F}, {0x15, 0x3F, 0x3F}, {0x3F, 0x3F, 0x3F},
};
}  // namespace

void LoadScenePalette() {
  for (uint8_t colour = 0; colour < 16; colour++) {
    pc::OutPort(pc::DacWriteIndexPort, pc::AttributeDacEntry(colour));
    for (uint8_t b : SceneColours[colour]) pc::OutPort(pc::DacDataPort, b);
  }
}

void LoadPalette() {
  pc::OutPort(pc::DacWriteIndexPort, 0);
  for (uint8_t b : InterfaceRun) pc::OutPort(pc::DacDataPort, b);
  pc::OutPort(pc::DacWriteIndexPort, AnsiRunStart);
  for (uint8_t b : AnsiRun) pc::OutPort(pc::DacDataPort, b);
}
