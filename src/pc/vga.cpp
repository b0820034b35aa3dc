// VGA state: framebuffer, DAC and its write port pair; the status port reads the clock.
#include "pc/vga.h"

#include "pc/clock.h"

namespace pc {

uint8_t Vram[ScreenHeight][ScreenWidth];
uint64_t VramWrites = 0;

namespace {
Rgb6 Dac[DacEntries];      // the colour table, 6 bits per component
int DacWriteIndex = 0;     // entry the next data byte goes to
int DacWriteComponent = 0;  // 0 red, 1 green, 2 blue
uint64_t LastStatusPhase = ~uint64_t{0};  // the phase the last read of the status register showed
}  // namespace

// The EGA's 64 colours: bits 2, 1, 0 add two thirds of red, green, blue; bits 5, 4, 3 one third.
static Rgb6 EgaColour(int i) {
  auto level = [i](int primary, int secondary) {
    return static_cast<uint8_t>(((i >> primary) & 1) * 42 + ((i >> secondary) & 1) * 21);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

void VgaReset() {
  for (auto& row : Vram)
    for (auto& px : row) px = 0;
  VramWritten();
  for (int i = 0; i < DacEntries; i++) Dac[i] = i < 64 ? EgaColour(i) : Rgb6{0, 0, 0};
  DacWriteIndex = 0;
  DacWriteComponent = 0;
  LastStatusPhase = ~uint64_t{0};
}

void OutPort(uint16_t port, uint8_t value) {
  if (port == DacWriteIndexPort) {
    DacWriteIndex = value;
    DacWriteComponent = 0;
  } else if (port == DacDataPort) {
    uint8_t v = value & 0x3F;
    Rgb6& e = Dac[DacWriteIndex];
    (DacWriteComponent == 0 ? e.r : DacWriteComponent == 1 ? e.g : e.b) = v;
    if (++DacWriteComponent == 3) {
      DacWriteComponent = 0;
      DacWriteIndex = (DacWriteIndex + 1) % DacEntries;
    }
  }
}

// Two phases a retrace period: its active part, then the time until the next one starts.
static uint64_t StatusPhase(bool retrace) { return (RetraceCount() - 1) * 2 + (retrace ? 0 : 1); }

uint8_t InPort(uint16_t port) {
  if (port != InputStatusPort) return 0xFF;
  // A read shows the state as it is; a second read in the same phase (inside one retrace, or
  // between two) lets time run to the next edge instead, so a retrace wait sleeps rather than
  // spins. The edge counts as seen even when the host woke late, so a wait never slips by a
  // whole retrace.
  bool retrace = InRetrace();
  if (StatusPhase(retrace) == LastStatusPhase) {
    if (retrace)
      AdvanceTo(RetraceStart(RetraceCount() - 1) + RetraceActiveMicros);
    else
      SleepToNextRetrace();
    retrace = !retrace;
  }
  LastStatusPhase = StatusPhase(retrace);
  return retrace ? RetraceBit : 0;
}

uint8_t AttributeDacEntry(uint8_t colour) {
  colour &= 0x0F;
  if (colour == 6) return 20;
  if (colour >= 8) return static_cast<uint8_t>(56 + colour - 8);
  return colour;
}

Rgb6 DacEntry(int entry) { return Dac[entry & 0xFF]; }

uint32_t ScreenColourRgb(uint8_t colour) {
  Rgb6 e = Dac[AttributeDacEntry(colour)];
  auto to8 = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
  return to8(e.r) << 16 | to8(e.g) << 8 | to8(e.b);
}

uint64_t VramFingerprint() {
  constexpr uint64_t Basis = 14695981039346656037ull, Prime = 1099511628211ull;
  uint64_t h = Basis;
  for (const auto& row : Vram)
    for (uint8_t px : row) h = (h ^ px) * Prime;
  return h;
}

}  // namespace pc
