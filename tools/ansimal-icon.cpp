// ansimal-icon IN.ans OUT.png SIZE: the program's icon from a picture of its own. The picture
// is painted as the editor paints the canvas; its top-left 8x8 cells (64x64 pixels) are
// scaled by a whole factor to SIZE, pixel for pixel, so the characters stay sharp.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/palette.h"
#include "canvas/canvas.h"
#include "files/ansi_reader.h"
#include "hosts/headless/headless.h"
#include "hosts/png.h"
#include "pc/vga.h"
#include "ui/graphics.h"

namespace {
constexpr int IconCells = 8;                 // columns and rows of the picture taken
constexpr int IconPx = IconCells * 8;        // its size in screen pixels
constexpr int CanvasTopPx = 10;              // the canvas's first pixel row on the screen
constexpr const char* Usage = "usage: ansimal-icon IN.ans OUT.png SIZE (a multiple of 64)\n";

AnsiDecoder Decoder;  // IN's picture
}  // namespace

static int Fail(const std::string& message) {
  std::fprintf(stderr, "ansimal-icon: %s\n", message.c_str());
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs(Usage, stderr);
    return 1;
  }
  int size = std::atoi(argv[3]);
  if (size < IconPx || size % IconPx != 0) return Fail("SIZE must be a multiple of 64");
  int factor = size / IconPx;

  std::ifstream in(argv[1], std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return Fail(std::string("cannot read ") + argv[1]);
  if (bytes.empty()) return Fail(std::string("cannot read ") + argv[1] + ": empty or missing");

  pc::headless::Start();
  CanvasReset();
  DecodeAnsi(Decoder, bytes);
  StoreAnsiPicture(Decoder);
  SetGraphMode(1);
  LoadPalette();
  RedrawRows(0, IconCells - 1);

  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++)
      pixels[static_cast<size_t>(y) * size + x] = pc::Vram[CanvasTopPx + y / factor][x / factor];
  if (!pc::WriteIndexedPng(argv[2], pixels.data(), size, size))
    return Fail(std::string("cannot write ") + argv[2]);
  return 0;
}
