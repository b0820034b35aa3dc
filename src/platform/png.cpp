// PNG files through libpng: screen colours go out as a 4-bit palette image whose sixteen
// entries are the colours the DAC shows now; any 8-bit PNG comes back as 0xRRGGBB pixels.
// libpng reports errors by longjmp, so each call keeps its libpng state in one function and
// holds nothing there that needs a destructor.
#include "platform/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "platform/vga.h"

namespace pc {

namespace {
constexpr int WrittenBitDepth = 4;  // sixteen colours: two pixels a byte
// zlib level 2 of 9: measured on the benchmark pictures, it writes a busy picture two to three
// times as fast as the default 6, for files about a fifth larger (level 1 is no faster).
constexpr int CompressionLevel = 2;
constexpr int RgbBytes = 3;
}  // namespace


// Failures come back as false, so libpng's own messages are not printed.
static void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
static void QuietWarning(png_structp, png_const_charp) {}

// Writes rows of screen colours, or nothing and false. The file is closed either way.
static bool WriteRows(FILE* f, const uint8_t* const* rows, int width, int height) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_color palette[ScreenColours];
    for (int c = 0; c < ScreenColours; c++) {
      uint32_t rgb = ScreenColourRgb(static_cast<uint8_t>(c));
      palette[c] = {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8),
                    static_cast<png_byte>(rgb)};
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, WrittenBitDepth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, ScreenColours);
    png_set_compression_level(png, CompressionLevel);
    png_write_info(png, info);
    png_set_packing(png);  // the rows hold a pixel a byte
    for (int y = 0; y < height; y++) png_write_row(png, rows[y]);
    png_write_end(png, info);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  return fclose(f) == 0 && ok;
}

// Screen colours kept to the sixteen palette entries, written to f (closed either way); the
// callers have refused an empty picture before opening f.
static bool WriteColours(FILE* f, const uint8_t* pixels, int width, int height) {
  if (!f) return false;
  std::vector<uint8_t> colours(pixels, pixels + static_cast<size_t>(width) * height);
  std::vector<const uint8_t*> rows(height);
  for (int y = 0; y < height; y++) {
    rows[y] = &colours[static_cast<size_t>(y) * width];
    // A palette index past the sixteen entries would make a file readers refuse.
    for (int x = 0; x < width; x++) colours[static_cast<size_t>(y) * width + x] &= 0x0F;
  }
  return WriteRows(f, rows.data(), width, height);
}

bool WriteIndexedPng(const std::string& hostPath, const uint8_t* pixels, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  return WriteColours(fopen(hostPath.c_str(), "wb"), pixels, width, height);
}

bool EncodeIndexedPng(const uint8_t* pixels, int width, int height, std::string& bytes) {
  if (width <= 0 || height <= 0) return false;
  char* buffer = nullptr;
  size_t size = 0;
  bool ok = WriteColours(open_memstream(&buffer, &size), pixels, width, height);
  if (ok) bytes.assign(buffer, size);
  free(buffer);
  return ok;
}

bool WriteScreenPng(const std::string& hostPath) {
  return WriteIndexedPng(hostPath, &Vram[0][0], ScreenWidth, ScreenHeight);
}

// Reads the image as 8-bit RGB into rgbRows (rows points into it), or false. The file is
// closed either way.
static bool ReadRows(FILE* f, std::vector<uint8_t>& rgbRows, std::vector<png_bytep>& rows,
                     int& width, int& height) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info != nullptr;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    // Every colour type and depth comes out as 8-bit RGB: palettes and grey expand, 16-bit
    // narrows, alpha is dropped.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    rgbRows.assign(static_cast<size_t>(width) * height * RgbBytes, 0);
    rows.resize(height);
    for (int y = 0; y < height; y++) rows[y] = &rgbRows[static_cast<size_t>(y) * width * RgbBytes];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  return ok;
}

bool ReadPngRgb(const std::string& hostPath, std::vector<uint32_t>& rgb, int& width, int& height) {
  FILE* f = fopen(hostPath.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  std::vector<png_bytep> rows;
  int w = 0, h = 0;
  if (!ReadRows(f, bytes, rows, w, h)) return false;
  rgb.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < rgb.size(); i++) {
    const uint8_t* p = &bytes[i * RgbBytes];
    rgb[i] = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
  width = w;
  height = h;
  return true;
}

}  // namespace pc
