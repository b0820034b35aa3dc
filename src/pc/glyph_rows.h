// One row of an 8-pixel-wide glyph as eight framebuffer bytes at once: a table turns a font row
// byte into a mask with 0xFF under each set pixel, so a row is written with one 64-bit load and
// store instead of eight bit tests. The table is built byte by byte, so it holds on any byte order.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

namespace pc {

constexpr int GlyphWidth = 8;

// Byte k of the mask (in memory order) covers pixel k of the row, bit 7 of the font byte being
// the leftmost pixel.
constexpr std::array<uint64_t, 256> MakeGlyphRowMasks() {
  std::array<uint64_t, 256> masks{};
  for (int bits = 0; bits < 256; bits++) {
    std::array<uint8_t, GlyphWidth> bytes{};
    for (int k = 0; k < GlyphWidth; k++) bytes[k] = (bits & (0x80 >> k)) ? 0xFF : 0x00;
    // std::bit_cast's own builtin: the browser toolchain's library has no std::bit_cast yet.
    masks[bits] = __builtin_bit_cast(uint64_t, bytes);
  }
  return masks;
}
inline constexpr std::array<uint64_t, 256> GlyphRowMask = MakeGlyphRowMasks();

// A colour (0..15) in all eight bytes.
constexpr uint64_t ColourInEveryByte(uint8_t colour) { return colour * 0x0101010101010101ull; }

// The set pixels of a font row in ink, the others left as they are.
inline void InkGlyphRow(uint8_t* pixels, uint8_t bits, uint64_t ink) {
  uint64_t mask = GlyphRowMask[bits], old;
  std::memcpy(&old, pixels, sizeof old);
  old = (old & ~mask) | (ink & mask);
  std::memcpy(pixels, &old, sizeof old);
}

// The whole row: set pixels in ink, the others in paper. The colours come as paper and
// ink ^ paper, which makes the row a single and plus xor.
inline void PaintGlyphRow(uint8_t* pixels, uint8_t bits, uint64_t paper, uint64_t inkXorPaper) {
  uint64_t row = paper ^ (inkXorPaper & GlyphRowMask[bits]);
  std::memcpy(pixels, &row, sizeof row);
}

}  // namespace pc
