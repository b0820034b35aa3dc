// Each picture fills the planes from a fixed seed, so every run writes the same files.
#include "pictures.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "canvas/canvas.h"
#include "files/ansi_writer.h"

namespace {
constexpr uint8_t Colours = 8;
constexpr uint8_t Shades[] = {0xB0, 0xB1, 0xB2, 0xDB};  // light, medium, dark shade, full block
constexpr uint8_t BoxTopLeft = 0xC9, BoxTopRight = 0xBB, BoxBottomLeft = 0xC8, BoxBottomRight = 0xBC;
constexpr uint8_t BoxHorizontal = 0xCD, BoxVertical = 0xBA;
constexpr const char* Prose =
    "Im Anfang war die Zeile, und die Zeile war bunt. Wer ANSI-Kunst zeichnet, denkt in "
    "Zellen von acht mal acht Punkten, in acht Farben vorn und hinten. ";
}  // namespace

// The planes are indexed column first. AttrPlane is not touched here, so a picture that wants
// attributes writes them itself.
static void Put(int x, int y, uint8_t ch, uint8_t fore, uint8_t back) {
  CharPlane[x][y] = ch;
  ForePlane[x][y] = fore;
  BackPlane[x][y] = back;
}

// Printable code page 437 only: no control characters, which a reader would act on.
static uint8_t RandomGlyph(std::mt19937& random) {
  // The range also leaves out the space (0x20) and 0xFF, so the noise has no blank cell.
  std::uniform_int_distribution<int> pick(0x21, 0xFE);
  int c;
  do c = pick(random);
  while (c == 0x7F);
  return static_cast<uint8_t>(c);
}

static void DrawNoise() {
  std::mt19937 random(1);
  std::uniform_int_distribution<int> colour(0, Colours - 1);
  for (int y = 0; y < ShownRows; y++)
    for (int x = 0; x < ShownCols; x++) {
      uint8_t fore = static_cast<uint8_t>(colour(random));
      // The step from fore is 1 to 7, so back never equals fore and the glyph stays visible: fore
      // 6 and a draw of 5 give (6 + 1 + 5) % 8 = 4.
      uint8_t back = static_cast<uint8_t>((fore + 1 + colour(random) % (Colours - 1)) % Colours);
      Put(x, y, RandomGlyph(random), fore, back);
    }
}

static void DrawShades() {
  for (int y = 0; y < ShownRows; y++)
    for (int x = 0; x < ShownCols; x++) {
      int band = x / 20;  // four bands across, each a gradient of the four shades
      uint8_t back = static_cast<uint8_t>(y / 4 % Colours);
      uint8_t fore = static_cast<uint8_t>((back + band + 1) % Colours);
      // Each shade is five columns wide: x = 47 lies in band 2 and takes Shades[7 / 5], the medium
      // shade.
      Put(x, y, Shades[(x % 20) / 5], fore, back);
    }
}

static void DrawText() {
  std::string prose = Prose;
  size_t at = 0;
  for (int y = 0; y < ShownRows; y++) {
    // Lengths run from 40 to 79; row 3 gets 40 + 51 % 40 = 51. Cells past the end are not written.
    int length = 40 + (y * 17) % 40;  // ragged right edge, so rows end early
    // Colours 1 to 7 only, as 0 is the background.
    uint8_t fore = static_cast<uint8_t>(1 + y % (Colours - 1));
    for (int x = 0; x < length; x++) {
      // The text runs on from row to row and starts over at its end, where the trailing space
      // keeps the words apart.
      uint8_t ch = static_cast<uint8_t>(prose[at++ % prose.size()]);
      Put(x, y, ch, x % 10 == 0 ? 7 : fore, 0);
    }
  }
}

static void Frame(int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back) {
  for (int x = x1 + 1; x < x2; x++) {
    Put(x, y1, BoxHorizontal, fore, back);
    Put(x, y2, BoxHorizontal, fore, back);
  }
  for (int y = y1 + 1; y < y2; y++) {
    Put(x1, y, BoxVertical, fore, back);
    Put(x2, y, BoxVertical, fore, back);
  }
  // The edge loops stop short of the corners, which get their own glyphs here.
  Put(x1, y1, BoxTopLeft, fore, back);
  Put(x2, y1, BoxTopRight, fore, back);
  Put(x1, y2, BoxBottomLeft, fore, back);
  Put(x2, y2, BoxBottomRight, fore, back);
}

// Shades in runs of bold, blink, both and neither, so the scene's colours have work to do.
static void DrawBright() {
  for (int y = 0; y < ShownRows; y++)
    for (int x = 0; x < ShownCols; x++) {
      uint8_t back = static_cast<uint8_t>((x / 10 + y) % Colours);
      Put(x, y, Shades[(x + y) % 4], static_cast<uint8_t>((back + 3) % Colours), back);
      // Attributes change every 5 columns, backgrounds every 10, so an attribute can change within
      // a run of one background.
      AttrPlane[x][y] = static_cast<uint8_t>((x / 5 + y) % 4);
    }
}

static void DrawBoxes() {
  // Each frame lies two columns and one row inside the last. Stopping at a quarter of the height
  // keeps top and bottom edges from meeting.
  for (int k = 0; 2 * k < ShownRows / 2; k++)
    Frame(2 * k, k, ShownCols - 1 - 2 * k, ShownRows - 1 - k, static_cast<uint8_t>(k % Colours),
          static_cast<uint8_t>((k + 4) % Colours));
}

// The canvas redraw benchmark draws entry 0 and counts on it to fill every cell, so noise must
// stay first.
const Picture Pictures[] = {
    {"noise", DrawNoise}, {"shades", DrawShades}, {"text", DrawText}, {"boxes", DrawBoxes},
    {"bright", DrawBright}};
const int PictureCount = sizeof Pictures / sizeof Pictures[0];

bool WritePictures(const char* dir) {
  for (const Picture& p : Pictures) {
    // Text and boxes leave cells unwritten, which would otherwise still show the picture before.
    CanvasReset();
    p.draw();
    std::string bytes = EncodeAnsi();
    std::string path = std::string(dir) + "/" + p.name + ".ans";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write;
    // buffered data may also fail only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) return false;
  }
  return true;
}
