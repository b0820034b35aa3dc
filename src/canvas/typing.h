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
// The cursor keys, F1..F10 and Delete (Insert is the tool panel's button, switched above).
void HandleExtendedKey(uint8_t scan);

// PC scan codes the editor acts on.
constexpr uint8_t ScanLeft = 0x4B, ScanRight = 0x4D, ScanUp = 0x48, ScanDown = 0x50;
constexpr uint8_t ScanF1 = 0x3B, ScanF10 = 0x44, ScanInsert = 0x52, ScanDelete = 0x53;
