// Drawing into the emulated framebuffer. Lines and rectangles plot pixel by pixel through
// PlotLinePixel (clipping, write mode); bars and text clip once per call and then write whole
// framebuffer rows, text through the glyph row masks.
#include "ui/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pc/cp437.h"
#include "pc/font.h"
#include "pc/glyph_rows.h"
#include "pc/vga.h"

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
  if (!OnScreen(x, y)) return;
  pc::Vram[y][x] = static_cast<uint8_t>(colour & 0x0F);
  pc::VramWritten();
}

int GetPixel(int x, int y) { return OnScreen(x, y) ? pc::Vram[y][x] : 0; }

static void PlotLinePixel(int x, int y) {
  if (!OnScreen(x, y)) return;
  uint8_t& px = pc::Vram[y][x];
  px = WriteMode == XORPut ? (px ^ DrawColour) & 0x0F : DrawColour;
  pc::VramWritten();
}

// A span of screen pixels, clipped: [first, last] on one axis, empty when first > last.
struct Span {
  int first, last;
};

static Span Clip(int a, int b, int size) {
  if (a > b) std::swap(a, b);
  return {std::max(a, 0), std::min(b, size - 1)};
}

static void FillRect(int x1, int y1, int x2, int y2, int colour) {
  Span xs = Clip(x1, x2, pc::ScreenWidth), ys = Clip(y1, y2, pc::ScreenHeight);
  if (xs.first > xs.last) return;
  for (int y = ys.first; y <= ys.last; y++)
    std::memset(&pc::Vram[y][xs.first], colour, static_cast<size_t>(xs.last - xs.first + 1));
  pc::VramWritten();
}

void Bar(int x1, int y1, int x2, int y2) { FillRect(x1, y1, x2, y2, FillColour); }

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

// --- Text ---

constexpr int TextHeight = 8;  // rows of a text glyph, and of a text cell

// The rows of a glyph at y that lie on the screen.
static Span GlyphRows(int y) { return {std::max(0, -y), std::min(TextHeight, pc::ScreenHeight - y) - 1}; }

static bool GlyphWhollyInside(int left) { return left >= 0 && left + pc::GlyphWidth <= pc::ScreenWidth; }

// The glyph's set pixels in the colour; one masked store a row where it is wholly inside,
// pixel by pixel over the visible columns where an edge cuts it.
static void InkGlyph(uint8_t ch, int left, int y, int colour) {
  const uint8_t* glyph = pc::Font8x8[ch];
  Span rows = GlyphRows(y);
  pc::VramWritten();
  if (GlyphWhollyInside(left)) {
    uint64_t ink = pc::ColourInEveryByte(static_cast<uint8_t>(colour));
    for (int row = rows.first; row <= rows.last; row++) pc::InkGlyphRow(&pc::Vram[y + row][left], glyph[row], ink);
    return;
  }
  Span cols = {std::max(0, -left), std::min(pc::GlyphWidth, pc::ScreenWidth - left) - 1};
  for (int row = rows.first; row <= rows.last; row++)
    for (int col = cols.first; col <= cols.last; col++)
      if (glyph[row] & (0x80 >> col)) pc::Vram[y + row][left + col] = static_cast<uint8_t>(colour);
}

void OutTextXY(int x, int y, const std::string& text) {
  for (size_t k = 0; k < text.size(); k++) {
    int left = x + pc::GlyphWidth * static_cast<int>(k);
    if (left >= pc::ScreenWidth) break;
    InkGlyph(static_cast<uint8_t>(text[k]), left, y, DrawColour);
  }
}

// n rows of one cell wholly inside the screen's width, from the glyph row bits on: paper where the
// glyph row is clear, ink where it is set, one store a row.
static inline void PaintCellRows(uint8_t* pixels, const uint8_t* bits, uint64_t paper, uint64_t inkXorPaper, int n) {
#pragma GCC unroll 8  // a whole cell is eight rows; unrolled, a row costs about one store
  for (int row = 0; row < n; row++) pc::PaintGlyphRow(pixels + row * pc::ScreenWidth, bits[row], paper, inkXorPaper);
}

// Two neighbouring whole cells, a row of both (sixteen adjacent bytes) at a time, which the
// compiler can keep in one vector register and store at once.
static inline void PaintCellPairRows(uint8_t* pixels, const uint8_t* left, const uint8_t* right, const uint8_t* inks,
                                     const uint8_t* papers) {
  uint64_t paper[2] = {pc::ColourInEveryByte(papers[0] & 0x0F), pc::ColourInEveryByte(papers[1] & 0x0F)};
  uint64_t inkXorPaper[2] = {paper[0] ^ pc::ColourInEveryByte(inks[0] & 0x0F),
                             paper[1] ^ pc::ColourInEveryByte(inks[1] & 0x0F)};
#pragma GCC unroll 8
  for (int row = 0; row < TextHeight; row++) {
    uint64_t both[2] = {paper[0] ^ (inkXorPaper[0] & pc::GlyphRowMask[left[row]]),
                        paper[1] ^ (inkXorPaper[1] & pc::GlyphRowMask[right[row]])};
    std::memcpy(pixels + row * pc::ScreenWidth, both, sizeof both);
  }
}

// Cell by cell over the cells wholly on the screen; cells an edge cuts go the way of a bar and a
// text.
void PaintTextCells(int x, int y, const uint8_t* chars, const uint8_t* inks, const uint8_t* papers, int count) {
  Span rows = GlyphRows(y);
  pc::VramWritten();
  Span inside = {0, count - 1};
  while (inside.first <= inside.last && !GlyphWhollyInside(x + pc::GlyphWidth * inside.first)) inside.first++;
  while (inside.last >= inside.first && !GlyphWhollyInside(x + pc::GlyphWidth * inside.last)) inside.last--;
  bool wholeRows = rows.first == 0 && rows.last == TextHeight - 1;
  int k = inside.first;
  for (; wholeRows && k + 1 <= inside.last; k += 2)
    PaintCellPairRows(&pc::Vram[y][x + pc::GlyphWidth * k], pc::Font8x8[chars[k]], pc::Font8x8[chars[k + 1]],
                      &inks[k], &papers[k]);
  for (; rows.first <= rows.last && k <= inside.last; k++) {
    uint64_t paper = pc::ColourInEveryByte(papers[k] & 0x0F);
    uint64_t inkXorPaper = paper ^ pc::ColourInEveryByte(inks[k] & 0x0F);
    const uint8_t* bits = &pc::Font8x8[chars[k]][rows.first];
    uint8_t* pixels = &pc::Vram[y + rows.first][x + pc::GlyphWidth * k];
    if (wholeRows)
      PaintCellRows(pixels, bits, paper, inkXorPaper, TextHeight);  // the usual case, with a fixed count
    else
      PaintCellRows(pixels, bits, paper, inkXorPaper, rows.last - rows.first + 1);
  }
  for (int k = 0; k < count; k++) {
    if (k >= inside.first && k <= inside.last) continue;
    int left = x + pc::GlyphWidth * k;
    FillRect(left, y, left + pc::GlyphWidth - 1, y + TextHeight - 1, papers[k] & 0x0F);
    InkGlyph(chars[k], left, y, inks[k] & 0x0F);
  }
}

void ClearDevice() {
  std::memset(pc::Vram, 0, sizeof pc::Vram);
  pc::VramWritten();
}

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
  pc::VramWritten();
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
