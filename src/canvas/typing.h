// Editing at the cursor: typing in insert or overwrite mode with the cursor moving on in the
// directions switched on, Enter, Backspace, Delete, deleting a row, the cursor and function keys.
// Rows slide by copying screen strips through RowImage, not by repainting cells.
#pragma once
#include <cstdint>

extern uint8_t* RowImage;  // scratch image for one strip of a canvas row, reserved at start-up

void TypeChar();
void ShiftRowRight();
void ShiftRowLeft();
void DeleteAtCursor();
void DeleteRow();
void NewLine();
void AdvanceCursor();
void BackspaceKey();
void HandleExtendedKey(uint8_t scan);

// PC scan codes the editor acts on.
constexpr uint8_t ScanLeft = 0x4B, ScanRight = 0x4D, ScanUp = 0x48, ScanDown = 0x50;
constexpr uint8_t ScanF1 = 0x3B, ScanF10 = 0x44, ScanInsert = 0x52, ScanDelete = 0x53;
