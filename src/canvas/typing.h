// Editing at the cursor: typing in insert or overwrite mode with the cursor moving on in the
// directions switched on, Enter, Backspace, Delete, deleting a row, the cursor and function keys.
// Rows slide by copying screen strips through RowImage, not by repainting cells. The settings
// that steer typing live here; the tool panel shows and switches them.
#pragma once
#include <cstdint>

extern uint8_t* RowImage;  // scratch image for one strip of a canvas row, reserved at start-up
extern const uint8_t FKeyTable[12];  // the characters F1..F12 type
extern uint8_t AdvanceFlags[4];      // left, right, up, down: 1 on
extern uint8_t OverwriteFlag;        // 1 overwrite, 0 insert

// Start-of-run settings: the cursor moves right, overwrite mode.
void TypingSettingsReset();

void TypeChar();
void ShiftRowRight();
void ShiftRowLeft();
void DeleteAtCursor();
void DeleteRow();
void NewLine();
void AdvanceCursor();
void BackspaceKey();
// The cursor keys; the right one wraps to the next row, the left one to the row above.
void CursorLeft();
void CursorRight();
void CursorUp();
void CursorDown();
// F1..F10 (n = 0..9) type their character from FKeyTable.
void TypeFKey(int n);

// PC scan codes the editor acts on.
constexpr uint8_t ScanLeft = 0x4B, ScanRight = 0x4D, ScanUp = 0x48, ScanDown = 0x50;
constexpr uint8_t ScanF1 = 0x3B, ScanF2 = 0x3C, ScanF3 = 0x3D, ScanF4 = 0x3E, ScanF5 = 0x3F;
constexpr uint8_t ScanF6 = 0x40, ScanF7 = 0x41, ScanF8 = 0x42, ScanF9 = 0x43, ScanF10 = 0x44;
constexpr uint8_t ScanInsert = 0x52, ScanDelete = 0x53;
