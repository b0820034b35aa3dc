// The VGA's bitmap fonts for all 256 codes of code page 437: 8x8 for graphics text and 8x14
// for the console. Bit 7 of a row byte is the leftmost pixel.
#pragma once
#include <cstdint>

namespace pc {

extern const uint8_t Font8x8[256][8];
extern const uint8_t Font8x14[256][14];

}  // namespace pc
