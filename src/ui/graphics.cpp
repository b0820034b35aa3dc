// Drawing into the emulated framebuffer. Every pixel goes through PlotPixel, which clips to the
// screen and applies the write mode of lines.
#include "ui/graphics.h"

#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/font.h"
#include "platform/vga.h"

namespace {
int DrawColour = 15;     // colour of lines, rectangles and text
int FillColour = 15;     // colour of bars
int LineThickness = NormWidth;
int WriteMode = CopyPut;  // for lines and rectangles only
bool Graphics = false;   // between SetGraphMode and RestoreCrtMode
}  // namespace

int RegisterBGIdriver() { return 0; }

void InitGraph(int, const std::string&) { SetGraphMode(1); }

void SetGraphMode(int) {
  pc::VgaReset();
  DrawColour = 15;
  FillColour = 15;
  LineThickness = NormWidth;
  WriteMode = CopyPut;
  Graphics = true;
}

void RestoreCrtMode() { Graphics = false; }
bool InGraphicsMode() { return Graphics; }

void SetColor(int colour) { DrawColour = colour & 0x0F; }
int GetColor() { return DrawColour; }
void SetFillStyle(int, int colour) { FillColour = colour & 0x0F; }
void SetLineStyle(int, unsigned, int thickness) { LineThickness = thickness; }
void SetWriteMode(int mode) { WriteMode = mode; }

static bool OnScreen(int x, int y) {
  return x >= 0 && x < pc::ScreenWidth && y >= 0 && y < pc::ScreenHeight;
}

void PutPixel(int x, int y, int colour) {
  if (OnScreen(x, y)) pc::Vram[y][x] = static_cast<uint8_t>(colour & 0x0F);
}

int GetPixel(int x, int y) { return OnScreen(x, y) ? pc::Vram[y][x] : 0; }

static void PlotLinePixel(int x, int y) {
  if (!OnScreen(x, y)) return;
  uint8_t& px = pc::Vram[y][x];
  px = WriteMode == XORPut ? (px ^ DrawColour) & 0x0F : DrawColour;
}

void Bar(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++) PutPixel(x, y, FillColour);
}

// Thick lines are three pixels wide, across the line's main direction, centred on it.
void Line(int x1, int y1, int x2, int y2) {
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  bool mostlyHorizontal = dx >= -dy;
  int err = dx + dy;
  for (;;) {
    if (LineThickness == ThickWidth) {
      for (int d = -1; d <= 1; d++)
        mostlyHorizontal ? PlotLinePixel(x1, y1 + d) : PlotLinePixel(x1 + d, y1);
    } else {
      PlotLinePixel(x1, y1);
    }
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

// Each outline pixel is drawn once, so an XOR rectangle drawn twice restores the screen.
void Rectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (int x = x1; x <= x2; x++) {
    PlotLinePixel(x, y1);
    if (y2 != y1) PlotLinePixel(x, y2);
  }
  for (int y = y1 + 1; y < y2; y++) {
    PlotLinePixel(x1, y);
    if (x2 != x1) PlotLinePixel(x2, y);
  }
}

void OutTextXY(int x, int y, const std::string& text) {
  for (size_t k = 0; k < text.size(); k++) {
    const uint8_t* glyph = pc::Font8x8[static_cast<uint8_t>(text[k])];
    int left = x + 8 * static_cast<int>(k);
    for (int row = 0; row < 8; row++)
      for (int col = 0; col < 8; col++)
        if (glyph[row] & (0x80 >> col)) PutPixel(left + col, y + row, DrawColour);
  }
}

void ClearDevice() { std::memset(pc::Vram, 0, sizeof pc::Vram); }

constexpr unsigned ImageHeader = 4;  // width - 1 and height - 1, 16 bits each

unsigned ImageSize(int x1, int y1, int x2, int y2) {
  unsigned w = static_cast<unsigned>(std::abs(x2 - x1) + 1);
  unsigned h = static_cast<unsigned>(std::abs(y2 - y1) + 1);
  return ImageHeader + w * h;
}

void GetImage(int x1, int y1, int x2, int y2, uint8_t* buffer) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  int w = x2 - x1 + 1, h = y2 - y1 + 1;
  buffer[0] = static_cast<uint8_t>((w - 1) & 0xFF);
  buffer[1] = static_cast<uint8_t>((w - 1) >> 8);
  buffer[2] = static_cast<uint8_t>((h - 1) & 0xFF);
  buffer[3] = static_cast<uint8_t>((h - 1) >> 8);
  uint8_t* out = buffer + ImageHeader;
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++) *out++ = static_cast<uint8_t>(GetPixel(x, y));
}

void PutImage(int x, int y, const uint8_t* buffer, int mode) {
  int w = (buffer[0] | buffer[1] << 8) + 1;
  int h = (buffer[2] | buffer[3] << 8) + 1;
  const uint8_t* in = buffer + ImageHeader;
  for (int row = 0; row < h; row++)
    for (int col = 0; col < w; col++, in++) {
      int px = x + col, py = y + row;
      if (!OnScreen(px, py)) continue;
      uint8_t& dst = pc::Vram[py][px];
      dst = mode == XORPut ? (dst ^ *in) & 0x0F : *in;
    }
}

uint8_t* GetMem(unsigned size) { return new uint8_t[size]; }

void FreeMem(uint8_t*& block, unsigned) {
  delete[] block;
  block = nullptr;
}

std::string Dos(const char* utf8) { return pc::Utf8ToCp437(utf8); }
