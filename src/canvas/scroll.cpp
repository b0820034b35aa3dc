// The view row moves, the picture store exchanges the rows, the canvas is repainted whole. A
// marked block is unmarked first: it marked rows that may leave the screen.
#include "canvas/scroll.h"

#include <algorithm>

#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "canvas/picture.h"

static void ShowFrom(int first, int cursorRow) {
  first = std::clamp(first, 0, PictureMaxRows - ShownRows);
  if (first == ViewRow && cursorRow == CursorY) return;
  ToggleCursorMark();
  CursorY = static_cast<uint16_t>(cursorRow);
  if (first != ViewRow) {
    BlockX1 = BlockY1 = BlockX2 = BlockY2 = NoMark;
    ShowRowsFrom(first);
    RedrawRows(0, ShownRows - 1);
  }
  ToggleCursorMark();
}

void ScrollBy(int rows) { ShowFrom(ViewRow + rows, CursorY); }
void ScrollPageUp() { ScrollBy(-ShownRows); }
void ScrollPageDown() { ScrollBy(ShownRows); }
void ScrollToTop() { ShowFrom(0, 0); }

void ScrollToLastDrawn() {
  int last = LastDrawnRow();
  int first = std::max(0, last - (ShownRows - 1));
  ShowFrom(first, last - first);
}
