// PNG files: screen colours go out as a 4-bit palette image whose sixteen entries are the
// colours the DAC shows now; any 8-bit PNG comes back (through libpng) as 0xRRGGBB pixels.
// The written image is compressed by libdeflate, which makes the zlib stream libpng would make
// in about a third of zlib's time on busy pictures; libpng compresses only through zlib, so
// the few chunks around the stream are written here. libpng reports errors by longjmp, so the reading
// keeps its libpng state in one function and holds nothing there that needs a destructor.
#include "hosts/png.h"

#include <libdeflate.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <endian.h>
#include <memory>

#include "pc/vga.h"

namespace pc {

namespace {
constexpr uint8_t WrittenBitDepth = 4;  // sixteen colours: two pixels a byte
constexpr uint8_t PaletteColourType = 3;
// libdeflate's level 1 of 12, measured on the benchmark pictures: the busiest converts in
// 1.1 ms of CPU (level 6: 1.7 ms, level 9: 3.2 ms; zlib's level 2 through libpng: 1.8 ms),
// the four together take 47.4 kB (level 6: 42.3 kB, level 9: 41.2 kB, zlib's level 2: 49.5 kB).
constexpr int CompressionLevel = 1;
constexpr int RgbBytes = 3;
constexpr char Signature[] = "\x89PNG\r\n\x1a\n";
constexpr size_t SignatureBytes = sizeof Signature - 1;
constexpr size_t HeaderBytes = 13;  // width, height, depth, colour type, three methods
constexpr uint8_t NoFilter = 0;
}  // namespace

// Two screen colours a byte, the first in the high half, kept to the sixteen palette entries
// (an index past them would make a file readers refuse); an odd last pixel fills a high half.
// Eight pixels at a time: each even byte takes its odd neighbour into its low half, then the
// even bytes close up.
static void PackRow(const uint8_t* pixels, int width, uint8_t* packed) {
  int x = 0;
  for (; x + 8 <= width; x += 8, packed += 4) {
    uint64_t p;
    std::memcpy(&p, pixels + x, sizeof p);
    p = le64toh(p) & 0x0F0F0F0F0F0F0F0FULL;
    p = (p << 4 | p >> 8) & 0x00FF00FF00FF00FFULL;
    p = (p | p >> 8) & 0x0000FFFF0000FFFFULL;
    p = p | p >> 16;
    uint32_t four = htole32(static_cast<uint32_t>(p));
    std::memcpy(packed, &four, sizeof four);
  }
  for (; x + 1 < width; x += 2)
    *packed++ = static_cast<uint8_t>((pixels[x] & 0x0F) << 4 | (pixels[x + 1] & 0x0F));
  if (x < width) *packed = static_cast<uint8_t>((pixels[x] & 0x0F) << 4);
}

static void PutBigEndian(std::string& bytes, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(v >> shift));
}

// Length, type, data and the CRC of type and data.
static void PutChunk(std::string& bytes, const char* type, const void* data, size_t size) {
  PutBigEndian(bytes, static_cast<uint32_t>(size));
  size_t typeAt = bytes.size();
  bytes.append(type, 4);
  bytes.append(static_cast<const char*>(data), size);
  PutBigEndian(bytes, libdeflate_crc32(0, bytes.data() + typeAt, size + 4));
}

// Kept for the process: a batch converts file after file, and memory freed and asked for
// again would be fresh pages each time, which cost more than the packing and compressing.
// Buffers are never initialised: each byte is written before use.
namespace {
libdeflate_compressor* Compressor = nullptr;
std::unique_ptr<uint8_t[]> Rows, Data;
size_t RowsCapacity = 0, DataCapacity = 0;
}  // namespace

static uint8_t* Buffer(std::unique_ptr<uint8_t[]>& buffer, size_t& capacity, size_t size) {
  if (size > capacity) {
    buffer.reset(new uint8_t[size]);
    capacity = size;
  }
  return buffer.get();
}

// The image data as PNG filters it: each row a filter byte (none: palette images gain
// nothing from filters) and its packed pixels.
static size_t FilterRows(const uint8_t* pixels, int width, int height) {
  size_t rowBytes = (static_cast<size_t>(width) + 1) / 2 + 1;
  size_t size = rowBytes * static_cast<size_t>(height);
  uint8_t* rows = Buffer(Rows, RowsCapacity, size);
  for (int y = 0; y < height; y++) {
    uint8_t* row = rows + rowBytes * static_cast<size_t>(y);
    row[0] = NoFilter;
    PackRow(pixels + static_cast<size_t>(y) * width, width, row + 1);
  }
  return size;
}

// The filtered rows as a zlib stream in Data; its size, or 0 when they cannot be compressed.
static size_t CompressRows(size_t rowsSize) {
  if (!Compressor) Compressor = libdeflate_alloc_compressor(CompressionLevel);
  if (!Compressor) return 0;
  size_t bound = libdeflate_zlib_compress_bound(Compressor, rowsSize);
  uint8_t* data = Buffer(Data, DataCapacity, bound);
  return libdeflate_zlib_compress(Compressor, Rows.get(), rowsSize, data, bound);
}

bool EncodeIndexedPng(const uint8_t* pixels, int width, int height, std::string& bytes) {
  if (width <= 0 || height <= 0) return false;
  size_t dataBytes = CompressRows(FilterRows(pixels, width, height));
  if (dataBytes == 0) return false;

  uint8_t header[HeaderBytes] = {};
  for (int i = 0; i < 4; i++) {
    header[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
  }
  header[8] = WrittenBitDepth;
  header[9] = PaletteColourType;  // compression, filter and interlace methods stay 0
  uint8_t palette[ScreenColours * RgbBytes];
  for (int c = 0; c < ScreenColours; c++) {
    uint32_t rgb = ScreenColourRgb(static_cast<uint8_t>(c));
    for (int k = 0; k < RgbBytes; k++) palette[c * RgbBytes + k] = static_cast<uint8_t>(rgb >> (16 - 8 * k));
  }
  bytes.assign(Signature, SignatureBytes);
  PutChunk(bytes, "IHDR", header, sizeof header);
  PutChunk(bytes, "PLTE", palette, sizeof palette);
  PutChunk(bytes, "IDAT", Data.get(), dataBytes);
  PutChunk(bytes, "IEND", nullptr, 0);
  return true;
}

bool WriteIndexedPng(const std::string& hostPath, const uint8_t* pixels, int width, int height) {
  std::string bytes;
  if (!EncodeIndexedPng(pixels, width, height, bytes)) return false;
  FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (!f) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// Failures come back as false, so libpng's own messages are not printed.
static void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
static void QuietWarning(png_structp, png_const_charp) {}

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
