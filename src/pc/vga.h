// The emulated VGA in its 640x350 16-colour mode: a framebuffer of screen colours, the
// attribute mapping of the mode, the 256-entry colour table (DAC) behind its two ports, and
// the input status register whose bit 3 tells the vertical retrace.
#pragma once
#include <cstdint>

namespace pc {

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 350;
constexpr int ScreenColours = 16;
constexpr int DacEntries = 256;

constexpr uint16_t DacWriteIndexPort = 0x3C8;
constexpr uint16_t DacDataPort = 0x3C9;
constexpr uint16_t InputStatusPort = 0x3DA;
constexpr uint8_t RetraceBit = 0x08;

// Screen colour (0..15) of every pixel, row by row.
extern uint8_t Vram[ScreenHeight][ScreenWidth];
// Counts the drawing calls that write Vram: each writer calls VramWritten once. A host that
// finds the count as it was at its last look knows the frame without comparing its 224,000
// bytes, which was a quarter of the idle editor's CPU time.
extern uint64_t VramWrites;
inline void VramWritten() { VramWrites++; }

struct Rgb6 {
  uint8_t r, g, b;  // DAC components, 0..63
};

// Mode set: black framebuffer, the EGA default DAC in entries 0..63, the rest black.
void VgaReset();
void OutPort(uint16_t port, uint8_t value);
uint8_t InPort(uint16_t port);

// DAC entry shown for a screen colour in this mode (0..5 -> 0..5, 6 -> 20, 7 -> 7, 8..15 -> 56..63).
uint8_t AttributeDacEntry(uint8_t colour);
Rgb6 DacEntry(int entry);
// Host colour 0xRRGGBB of a screen colour, through the attribute mapping and the DAC.
uint32_t ScreenColourRgb(uint8_t colour);
// FNV-1a over the framebuffer: tells frames apart in logs without storing them.
uint64_t VramFingerprint();

}  // namespace pc
