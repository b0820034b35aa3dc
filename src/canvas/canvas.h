// The picture being edited: three planes of characters and colour numbers and a plane of the
// cells' colour attributes, the current colours, the cursor, the marked block, and the painting
// of cells and rows onto the screen.
#pragma once
#include <cstdint>

constexpr int CanvasCols = 81;  // columns 0..79 are shown; column 80 stays blank
constexpr int CanvasRows = 31;  // rows 0..29 are shown; row 30 stays blank
constexpr int ShownCols = 80;
constexpr int ShownRows = 30;
constexpr uint16_t NoMark = 999;
constexpr uint8_t Space = 0x20;

extern uint8_t CharPlane[CanvasCols][CanvasRows];  // [x][y], code page 437
extern uint8_t ForePlane[CanvasCols][CanvasRows];  // colour numbers 0..7
extern uint8_t BackPlane[CanvasCols][CanvasRows];
// Bold and blink as a file set them, kept so that a save gives them back. The screen's 16
// colours hold the interface, so they change no pixel the editor draws; a cell that is typed,
// stamped or pasted as text gets none, a cell that moves or goes through the clipboard keeps them.
constexpr uint8_t NoAttrs = 0;
constexpr uint8_t AttrBold = 0x01;   // SGR 1: the foreground in its bright form
constexpr uint8_t AttrBlink = 0x02;  // SGR 5: blinking, or a bright background where iCE is on
extern uint8_t AttrPlane[CanvasCols][CanvasRows];

extern uint8_t ForeColor, BackColor;  // colour numbers for new cells
extern uint16_t CursorX, CursorY;     // cursor cell
extern uint16_t BlockX1, BlockY1, BlockX2, BlockY2;  // marked block, or NoMark in all four
extern uint8_t KeyChar;               // the character being typed or stored

// Start-of-run state: blank planes, 7 on 0, cursor (0, 0), no block.
void CanvasReset();
void ClearCanvas();
bool BlockMarked();
bool InBlock(int x, int y);

// Screen position of a cell.
constexpr int CellLeft(int x) { return x * 8; }
constexpr int CellTop(int y) { return y * 8 + 10; }
// Colour number n (0..7) is drawn in screen colour n + 7.
constexpr int ScreenColourOf(int colourNumber) { return colourNumber + 7; }

void PaintCell(int x, int y, uint8_t ch, uint8_t fore, uint8_t back);
void RedrawRows(int first, int last);
// The rows as the scene's viewers show them, in the sixteen colours of LoadScenePalette: bold
// brightens the foreground, and blink the background where iceColours says so (otherwise it
// would blink, which a still picture shows plain). No block is shown.
void PaintSceneRows(int first, int last, bool iceColours);
void EraseCursorCell();
void PrepareCursorCell();
void PutCharAtCursor();
