// PNG files written from screen colours and read back as host colours.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "hosts/png.h"
#include "pc/vga.h"

namespace {
struct Png : ::testing::Test {
  std::string Path;  // a fresh temporary file, removed after the test

  void SetUp() override {
    pc::headless::Start();
    char tmpl[] = "/tmp/ansimal-png-XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    Path = tmpl;
  }
  void TearDown() override { unlink(Path.c_str()); }
};
}  // namespace

TEST_F(Png, IndexedImageReadsBackAsTheColoursTheDacShows) {
  constexpr int W = 5, H = 4;
  uint8_t pixels[H][W];
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) pixels[y][x] = (y * W + x) % pc::ScreenColours;
  ASSERT_TRUE(pc::WriteIndexedPng(Path, &pixels[0][0], W, H));
  std::vector<uint32_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(pc::ReadPngRgb(Path, rgb, w, h));
  ASSERT_EQ(w, W);
  ASSERT_EQ(h, H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      EXPECT_EQ(rgb[y * W + x], pc::ScreenColourRgb(pixels[y][x])) << x << "," << y;
  EXPECT_EQ(rgb[6], 0xAA5500u);  // colour 6, brown through DAC entry 20
}

// Rows are packed eight pixels at a time with the rest one pair and one pixel at a time, and the
// compressor's buffers are kept from one picture to the next: widths across those cases,
// wide and narrow in turn, each pixel a different colour, with bits above the colour set.
TEST_F(Png, EveryWidthReadsBackPixelForPixelPictureAfterPicture) {
  for (int width : {640, 1, 7, 8, 9, 2, 16, 17, 23, 640, 3}) {
    constexpr int H = 3;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * H);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<uint8_t>((i * 7 + i / 16) | 0x30);
    ASSERT_TRUE(pc::WriteIndexedPng(Path, pixels.data(), width, H)) << width;
    std::vector<uint32_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(pc::ReadPngRgb(Path, rgb, w, h)) << width;
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, H);
    for (size_t i = 0; i < pixels.size(); i++)
      ASSERT_EQ(rgb[i], pc::ScreenColourRgb(pixels[i] & 0x0F)) << "width " << width << " pixel " << i;
  }
}

TEST_F(Png, ScreenIsTheWholeFramebuffer) {
  pc::Vram[0][0] = 15;
  pc::Vram[349][639] = 4;
  ASSERT_TRUE(pc::WriteScreenPng(Path));
  std::vector<uint32_t> rgb;
  int w = 0, h = 0;
  ASSERT_TRUE(pc::ReadPngRgb(Path, rgb, w, h));
  ASSERT_EQ(w, pc::ScreenWidth);
  ASSERT_EQ(h, pc::ScreenHeight);
  EXPECT_EQ(rgb.front(), 0xFFFFFFu);
  EXPECT_EQ(rgb[1], 0x000000u);
  EXPECT_EQ(rgb.back(), 0xAA0000u);
}

// Other programs' pictures: one row of two pixels in a colour type the editor never writes.
TEST_F(Png, RgbAlphaAndGreyPicturesReadAsRgb) {
  struct Case {
    int colourType;
    std::vector<uint8_t> row;
    uint32_t first, second;
  };
  const Case cases[] = {
      {PNG_COLOR_TYPE_RGB, {0x12, 0x34, 0x56, 0xFF, 0x00, 0x80}, 0x123456, 0xFF0080},
      {PNG_COLOR_TYPE_RGB_ALPHA, {0x12, 0x34, 0x56, 0x00, 0xAB, 0xCD, 0xEF, 0xFF}, 0x123456,
       0xABCDEF},
      {PNG_COLOR_TYPE_GRAY, {0x00, 0x7F}, 0x000000, 0x7F7F7F},
  };
  for (const Case& c : cases) {
    FILE* f = fopen(Path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, 2, 1, 8, c.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_row(png, c.row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(f);
    std::vector<uint32_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(pc::ReadPngRgb(Path, rgb, w, h)) << c.colourType;
    ASSERT_EQ(rgb.size(), 2u);
    EXPECT_EQ(rgb[0], c.first) << c.colourType;
    EXPECT_EQ(rgb[1], c.second) << c.colourType;
  }
}

TEST_F(Png, WhatIsNotAPngFailsToRead) {
  FILE* f = fopen(Path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("not a picture", f);
  fclose(f);
  std::vector<uint32_t> rgb;
  int w = 0, h = 0;
  EXPECT_FALSE(pc::ReadPngRgb(Path, rgb, w, h));
  EXPECT_FALSE(pc::ReadPngRgb(Path + "-missing", rgb, w, h));
}
