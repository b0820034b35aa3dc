// The console on the graphics screen: 80x25 cells of 8x14 pixels written through the video
// BIOS (each character replaces its whole cell), the keyboard reads of the console library,
// and the speaker with its delay.
#pragma once
#include <cstdint>
#include <string>

constexpr int ConsoleCols = 80;
constexpr int ConsoleRows = 25;
constexpr int ConsoleCellHeight = 14;

void ConsoleReset();
void GotoXY(int col, int row);  // 1-based
int WhereX();
int WhereY();
void TextColor(int colour);
// On the graphics screen the BIOS draws text on black whatever the background; kept for the
// calls of a program written for the text screen.
void TextBackground(int colour);
// Writes code page 437 bytes at the text position; 7, 8, 10 and 13 act as bell, back one
// column, next row and first column.
void ConsoleWrite(const std::string& text);
void ConsoleWriteChar(uint8_t ch);

bool KeyPressed();
// The next character; a key without a character code gives 0 and then its scan code.
uint8_t ReadKey();

void Sound(int hz);
void NoSound();
void Delay(unsigned ms);
