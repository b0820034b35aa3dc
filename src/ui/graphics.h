// The graphics library the program draws with: colours, solid bars, lines, XOR rectangles,
// 8x8 text, screen images, all on the emulated VGA's 640x350 framebuffer with clipping to the
// screen. Strings are code page 437 bytes.
#pragma once
#include <cstdint>
#include <string>

constexpr int SolidFill = 1;
constexpr int SolidLn = 0;
constexpr int NormWidth = 1;
constexpr int ThickWidth = 3;
constexpr int CopyPut = 0;
constexpr int XORPut = 1;
constexpr int Detect = 0;

// Start-up: the driver is part of the program, so the hand-over always succeeds.
int RegisterBGIdriver();
void InitGraph(int driver, const std::string& path);
void SetGraphMode(int mode);
void RestoreCrtMode();
bool InGraphicsMode();

void SetColor(int colour);
int GetColor();
void SetFillStyle(int pattern, int colour);
void SetLineStyle(int style, unsigned pattern, int thickness);
void SetWriteMode(int mode);

void PutPixel(int x, int y, int colour);
int GetPixel(int x, int y);
void Bar(int x1, int y1, int x2, int y2);
void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void OutTextXY(int x, int y, const std::string& text);
// A row of count 8x8 text cells from (x, y): each cell filled in its paper colour, then its
// glyph in its ink, as a bar and a text per cell would draw it; the current colours stay.
void PaintTextCells(int x, int y, const uint8_t* chars, const uint8_t* inks, const uint8_t* papers, int count);
void ClearDevice();

// Screen images: a small header with the size, then one byte per pixel.
unsigned ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, uint8_t* buffer);
void PutImage(int x, int y, const uint8_t* buffer, int mode);
// Heap blocks for images, released with the size they were taken with.
uint8_t* GetMem(unsigned size);
void FreeMem(uint8_t*& block, unsigned size);

// The German texts of the program are written in UTF-8 and drawn in code page 437.
std::string Dos(const char* utf8);
