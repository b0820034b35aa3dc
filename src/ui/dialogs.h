// The small modal dialogs over the middle of the screen: confirmation, file format and frame
// style. Each takes one answer by mouse or keyboard and returns it as a number.
#pragma once
#include <cstdint>
#include <string>

// Texts are code page 437 bytes.
uint8_t ConfirmBox(const std::string& text);    // 1 OK, 0 Abbruch
uint8_t FormatChoice(const std::string& title);  // 0 Abbruch, 1 Text, 2 Ansi
uint8_t FrameChoice(const std::string& title);   // 0 Abbruch, 1..4 samples, 5 picked character

extern uint8_t FrameChars[6];  // horizontal, vertical, top-left, bottom-left, top-right, bottom-right
