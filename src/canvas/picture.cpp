// The picture store: a vector of rows, the whole picture, of which rows ViewRow .. ViewRow + 29
// are out of date while the canvas planes hold them; WholePicture brings them up to date first.
#include "canvas/picture.h"

#include <algorithm>
#include <cstring>

#include "canvas/changes.h"
#include "canvas/undo.h"

// Rows travel between the store and the planes: StoreShownRows writes the planes back before the
// view moves or a row goes, and LoadShownRows fills them again afterwards. The functions here keep
// at least 30 rows in Rows and ViewRow at most PictureHeight() - 30, so Rows[ViewRow + y] is
// indexed unchecked. What a record of cells could not undo calls KeepPictureForUndo before it
// alters anything.
int ViewRow = 0;

namespace {
PictureRows Rows(ShownRows);  // every row of the picture, PictureHeight() of them

PictureRow MakeBlankRow() {
  PictureRow r{};
  std::memset(r.Chars, Space, sizeof r.Chars);
  return r;
}
const PictureRow Blank = MakeBlankRow();
}  // namespace

const PictureRow& BlankRow() { return Blank; }

const PictureRow& RowOrBlank(const PictureRows& rows, size_t y) { return y < rows.size() ? rows[y] : Blank; }

bool CellShows(const PictureRow& r, int x) {
  return r.Chars[x] != Space || r.Backs[x] != 0 || (r.Attrs[x] & AttrBlink);
}

bool RowShows(const PictureRow& r) {
  for (int x = 0; x < ShownCols; x++)
    if (CellShows(r, x)) return true;
  return false;
}

// Comparing raw bytes works because a PictureRow is four byte arrays without padding; padding
// bytes could make equal rows differ.
bool SameRow(const PictureRow& a, const PictureRow& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void RowFromCanvas(int y, PictureRow& r) {
  for (int x = 0; x < ShownCols; x++) {
    r.Chars[x] = CharPlane[x][y];
    r.Fores[x] = ForePlane[x][y];
    r.Backs[x] = BackPlane[x][y];
    r.Attrs[x] = AttrPlane[x][y];
  }
}

void RowToCanvas(const PictureRow& r, int y) {
  for (int x = 0; x < ShownCols; x++) {
    CharPlane[x][y] = r.Chars[x];
    ForePlane[x][y] = r.Fores[x];
    BackPlane[x][y] = r.Backs[x];
    AttrPlane[x][y] = r.Attrs[x];
  }
}

bool SamePicture(const PictureRows& a, const PictureRows& b) {
  size_t rows = std::max(a.size(), b.size());
  for (size_t y = 0; y < rows; y++)
    if (!SameRow(RowOrBlank(a, y), RowOrBlank(b, y))) return false;
  return true;
}

static void StoreShownRows() {
  for (int y = 0; y < ShownRows; y++) RowFromCanvas(y, Rows[ViewRow + y]);
}

static void LoadShownRows() {
  for (int y = 0; y < ShownRows; y++) RowToCanvas(Rows[ViewRow + y], y);
}

// Undo keeps a picture of one screen cell by cell, as ever; only a taller one is kept whole.
void PictureReset() {
  // Comes before ClearCanvas, since keeping the picture reads the shown rows from the planes.
  if (PictureTall()) KeepPictureForUndo();
  ClearCanvas();
  Rows.assign(ShownRows, Blank);
  Rows.shrink_to_fit();
  ViewRow = 0;
}

int PictureHeight() { return static_cast<int>(Rows.size()); }

bool PictureTall() { return Rows.size() > ShownRows || ViewRow != 0; }

const PictureRows& WholePicture() {
  StoreShownRows();
  return Rows;
}

void ReplacePicture(PictureRows rows, int first) {
  if (PictureTall() || rows.size() > ShownRows || first != 0) KeepPictureForUndo();
  if (rows.size() < ShownRows) rows.resize(ShownRows, Blank);
  if (rows.size() > PictureMaxRows) rows.resize(PictureMaxRows);
  Rows = std::move(rows);
  // Clamped against the final height: 50 rows with first = 40 are shown from row 20.
  ViewRow = std::clamp(first, 0, PictureHeight() - ShownRows);
  LoadShownRows();
}

void ShowRowsFrom(int first) {
  first = std::clamp(first, 0, PictureMaxRows - ShownRows);
  if (first == ViewRow) return;
  KeepPictureForUndo();
  // Has to run while the planes still hold the old rows; after the load, a scroll would look like
  // an edit.
  BeforeViewMoves();
  StoreShownRows();
  if (first + ShownRows > PictureHeight()) Rows.resize(first + ShownRows, Blank);
  ViewRow = first;
  LoadShownRows();
  AfterViewMoved();
}

bool DeletePictureRow(int y) {
  if (ViewRow + ShownRows >= PictureHeight()) return false;
  KeepPictureForUndo();
  StoreShownRows();
  Rows.erase(Rows.begin() + ViewRow + y);
  // The erase took one row, so this keeps the height, and with it the range of ViewRow, as it was.
  Rows.push_back(Blank);
  LoadShownRows();
  NotePictureChanged();
  return true;
}

void SetStoredCell(int x, int y, uint8_t ch, uint8_t fore, uint8_t back, uint8_t attrs) {
  // A write to a shown row would be lost, as the next StoreShownRows overwrites it from the
  // planes.
  if (y >= PictureMaxRows || (y >= ViewRow && y < ViewRow + ShownRows)) return;
  if (y >= PictureHeight()) Rows.resize(y + 1, Blank);
  PictureRow& r = Rows[y];
  r.Chars[x] = ch;
  r.Fores[x] = fore;
  r.Backs[x] = back;
  r.Attrs[x] = attrs;
}

int LastDrawnRow() {
  const PictureRows& rows = WholePicture();
  // Row 0 is not tested, since the answer is 0 whether it shows something or not.
  for (int y = PictureHeight() - 1; y > 0; y--)
    if (RowShows(rows[y])) return y;
  return 0;
}
