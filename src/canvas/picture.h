// The whole picture: every row of it, up to PictureMaxRows. The canvas planes hold the 30
// rows shown, from ViewRow on; scrolling exchanges rows between the planes and this store, so
// every operation on the canvas acts on the rows shown, and whoever reads or replaces the whole
// picture (files, undo, recovery) goes through here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "canvas/canvas.h"

constexpr int PictureMaxRows = 9999;  // rows 0..9998: four digits in the status

// One row of a picture, every plane of its 80 cells: the one list of what a cell holds, so a
// plane added here is carried wherever rows go (the store, undo, recovery, the files).
struct PictureRow {
  uint8_t Chars[ShownCols];  // code page 437
  uint8_t Fores[ShownCols];  // colour numbers 0..7
  uint8_t Backs[ShownCols];
  uint8_t Attrs[ShownCols];  // AttrBold, AttrBlink
};
using PictureRows = std::vector<PictureRow>;

extern int ViewRow;  // the picture row shown in canvas row 0

const PictureRow& BlankRow();
// Row y of rows, or a blank row past their end.
const PictureRow& RowOrBlank(const PictureRows& rows, size_t y);
// A blank on a background other than black shows as a coloured cell: it is part of the picture
// like any character, and so is one that blinks (bright where iCE is on). Only plain blanks on
// black may be left out at a row's end, and rows of them at the picture's.
bool CellShows(const PictureRow& r, int x);
bool RowShows(const PictureRow& r);
bool SameRow(const PictureRow& a, const PictureRow& b);
void RowFromCanvas(int y, PictureRow& r);
void RowToCanvas(const PictureRow& r, int y);
// The same cells in every row, blank rows past the shorter one's end counting as the same
// (scrolling down makes them).
bool SamePicture(const PictureRows& a, const PictureRows& b);

// Start-up and "Neu": 30 blank rows, shown from row 0, the canvas planes cleared.
void PictureReset();
// Rows the picture has: 30 at least, more once a file or scrolling made them.
int PictureHeight();
bool PictureTall();  // more rows than the screen shows, or shown from a row other than 0
// Every row, the shown ones as the canvas planes hold them now.
const PictureRows& WholePicture();
// A picture read or recovered becomes the picture, padded to 30 rows and shown from first
// (kept within the picture); the canvas planes take its shown rows. Nothing is painted.
void ReplacePicture(PictureRows rows, int first = 0);
// The canvas shows the rows from first on (0 .. PictureMaxRows - 30); rows below the last one
// are made as blank rows. Nothing is painted.
void ShowRowsFrom(int first);
// Ctrl+Y reaching past the shown rows: canvas row y goes, the rows after it in the whole
// picture move up one, the picture's last row becomes blank, and the canvas planes show the
// rows as they are now. False when no row lies below the view: then nothing changed, and the
// canvas alone moves its rows.
bool DeletePictureRow(int y);
// A cell of a row the canvas does not show, written straight into the store (a change that came
// from a shared room); the picture grows to hold the row. Shown rows go through the planes.
void SetStoredCell(int x, int y, uint8_t ch, uint8_t fore, uint8_t back, uint8_t attrs);
// The last row that shows something; 0 when there is none.
int LastDrawnRow();
