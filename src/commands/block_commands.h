// The clipboard of the block commands: planes shaped like the canvas, and its extent.
#pragma once
#include <cstdint>

#include "canvas/canvas.h"

extern uint8_t ClipChar[CanvasCols][CanvasRows];
extern uint8_t ClipFore[CanvasCols][CanvasRows];
extern uint8_t ClipBack[CanvasCols][CanvasRows];
extern uint8_t ClipAttr[CanvasCols][CanvasRows];
extern uint16_t ClipLastX, ClipLastY;  // last column and row of the clipboard's content

void ClipboardReset();
