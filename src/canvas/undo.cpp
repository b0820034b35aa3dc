// A step opens with a copy of the planes and of the canvas rows' pixels; when it closes, every
// cell whose plane bytes or pixels differ becomes one record of the step. Undo and redo write a
// record's other side back, cell by cell, and only where the screen differs from it.
#include "canvas/undo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/changes.h"
#include "canvas/cursor.h"
#include "canvas/picture.h"
#include "canvas/picture_tag.h"
#include "pc/vga.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {
constexpr int CellPx = 8;                        // a cell is 8x8 pixels
constexpr int CellPixels = CellPx * CellPx;
constexpr int ShotTop = CellTop(0);              // pixel rows of the canvas cells: 10..249
constexpr int ShotRows = ShownRows * CellPx;
constexpr size_t ShotBytes = static_cast<size_t>(ShotRows) * pc::ScreenWidth;
constexpr unsigned ImageHeader = 4;              // of GetImage's buffers: width - 1, height - 1
constexpr uint8_t RawPixels = 0xFF;              // colour byte of a cell kept pixel by pixel
constexpr int AttrShift = 4;                     // a record's foreground byte: attributes above the colour

// Where the view, the cursor and the block marks stood.
struct Marks {
  uint16_t cursorX, cursorY, x1, y1, x2, y2;
  uint16_t view;
};

struct Step {
  Marks before, after;
  // A step that changed rows outside the shown ones, or showed others, keeps the whole picture
  // of its other side instead of cells: the picture before it while it can be undone, the
  // picture after it while it can be redone. None for a step of cells (most steps).
  std::unique_ptr<PictureRows> picture;
  // While others change the picture too: the picture as the step left it, kept beside, so that
  // undo and redo know which cells still hold the step's work; `picture` then stays the picture
  // before the step.
  std::unique_ptr<PictureRows> leftBehind;
  // The picture's tag (its name and record) on both sides, kept only by a step that changed it.
  bool tagChanged = false;
  std::string tagBefore, tagAfter;
  // Records of the changed cells: x, y, char/fore+attrs/back before, the same after, the
  // pixels before, the pixels after (each a colour byte, then a mask or the raw pixels).
  std::vector<uint8_t> cells;
};

int Depth = 0;  // open steps, the outermost one included
// The planes, marks and canvas pixels as the open step found them.
uint8_t StartChar[CanvasCols][CanvasRows], StartFore[CanvasCols][CanvasRows], StartBack[CanvasCols][CanvasRows];
uint8_t StartAttr[CanvasCols][CanvasRows];
Marks StartMarks{};
std::string StartTag;  // the picture's tag as the open step found it
bool PictureKept = false;  // the open step has kept the whole picture in StartPicture
PictureRows StartPicture;
// The canvas rows' pixels, whole framebuffer rows, when the open step began and ended.
uint8_t StartShot[ShotRows][pc::ScreenWidth], EndShot[ShotRows][pc::ScreenWidth];
std::deque<Step> Done;                    // oldest first
std::vector<Step> Undone;                 // the next redo last
size_t Bytes = 0;                         // held by both lists

// A changed cell: place and plane bytes, then its pixels twice in two colours; the two cells
// under the cursor mark (before and after) are kept raw, 24 bytes more on each side.
constexpr size_t CellRecordBytes = 8 + 2 * 9;
constexpr size_t LargestStepBytes = sizeof(Step) + ShownCols * ShownRows * CellRecordBytes + 2 * 2 * 24;
static_assert(1000 * LargestStepBytes <= UndoBudgetBytes, "1,000 steps of every cell fit");
}  // namespace

static Marks MarksNow() {
  return {CursorX, CursorY, BlockX1, BlockY1, BlockX2, BlockY2, static_cast<uint16_t>(ViewRow)};
}

static void SetBlock(const Marks& m) {
  BlockX1 = m.x1;
  BlockY1 = m.y1;
  BlockX2 = m.x2;
  BlockY2 = m.y2;
}

static bool SameBlock(const Marks& a, const Marks& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

static size_t StepBytes(const Step& s) {
  return sizeof(Step) + s.cells.capacity() + (s.picture ? s.picture->capacity() * sizeof(PictureRow) : 0) + s.tagBefore.capacity() +
         s.tagAfter.capacity() + (s.leftBehind ? s.leftBehind->capacity() * sizeof(PictureRow) : 0);
}

bool UndoKeepsOthersCells = false;

void UndoReset() {
  UndoKeepsOthersCells = false;
  Depth = 0;
  PictureKept = false;
  StartPicture = PictureRows();
  Done.clear();
  Undone.clear();
  Bytes = 0;
}

size_t UndoSteps() { return Done.size(); }
size_t RedoSteps() { return Undone.size(); }
size_t UndoHistoryBytes() { return Bytes; }

// Taken on every key and click, so straight from the framebuffer: its rows are the canvas rows.
static void CaptureCanvas(uint8_t (&shot)[ShotRows][pc::ScreenWidth]) {
  std::memcpy(shot, &pc::Vram[ShotTop][0], ShotBytes);
}

// The 64 pixels of cell (x, y) in a capture, row by row.
static void CellOf(const uint8_t (&shot)[ShotRows][pc::ScreenWidth], int x, int y, uint8_t (&out)[CellPixels]) {
  for (int r = 0; r < CellPx; r++) std::memcpy(out + r * CellPx, &shot[y * CellPx + r][CellLeft(x)], CellPx);
}

// A cell shows at most two colours, except under the cursor mark: then a colour byte (first
// colour high, second low) and a bit per pixel of the second; else RawPixels and 32 bytes.
static void EncodePixels(const uint8_t (&p)[CellPixels], std::vector<uint8_t>& out) {
  uint8_t c0 = p[0], c1 = p[0];
  bool two = true;
  for (uint8_t c : p) {
    if (c == c0 || c == c1) continue;
    if (c1 == c0) {
      c1 = c;
    } else {
      two = false;
      break;
    }
  }
  if (!two) {
    out.push_back(RawPixels);
    for (int i = 0; i < CellPixels; i += 2) out.push_back(static_cast<uint8_t>(p[i] << 4 | p[i + 1]));
    return;
  }
  if (c1 == c0) c1 = c0 ^ 1;  // one colour: the mask stays empty, and the byte never reads RawPixels
  out.push_back(static_cast<uint8_t>(c0 << 4 | c1));
  for (int r = 0; r < CellPx; r++) {
    uint8_t bits = 0;
    for (int i = 0; i < CellPx; i++)
      if (p[r * CellPx + i] == c1) bits |= static_cast<uint8_t>(0x80 >> i);
    out.push_back(bits);
  }
}

static const uint8_t* DecodePixels(const uint8_t* in, uint8_t (&p)[CellPixels]) {
  uint8_t colours = *in++;
  if (colours == RawPixels) {
    for (int i = 0; i < CellPixels; i += 2, in++) {
      p[i] = *in >> 4;
      p[i + 1] = *in & 0x0F;
    }
    return in;
  }
  uint8_t c0 = colours >> 4, c1 = colours & 0x0F;
  for (int r = 0; r < CellPx; r++, in++)
    for (int i = 0; i < CellPx; i++) p[r * CellPx + i] = (*in & (0x80 >> i)) ? c1 : c0;
  return in;
}

UndoStep::UndoStep() {
  if (Depth++ > 0) return;
  std::memcpy(StartChar, CharPlane, sizeof CharPlane);
  std::memcpy(StartFore, ForePlane, sizeof ForePlane);
  std::memcpy(StartBack, BackPlane, sizeof BackPlane);
  std::memcpy(StartAttr, AttrPlane, sizeof AttrPlane);
  StartMarks = MarksNow();
  StartTag = TakePictureTag();
  PictureKept = false;
  CaptureCanvas(StartShot);
}

static bool PlanesDiffer(int x, int y) {
  return StartChar[x][y] != CharPlane[x][y] || StartFore[x][y] != ForePlane[x][y] ||
         StartBack[x][y] != BackPlane[x][y] || StartAttr[x][y] != AttrPlane[x][y];
}

// Most steps touch a few rows: a row whose pixels and plane bytes are all as they were is
// passed over whole.
static bool RowUnchanged(int y) {
  if (std::memcmp(StartShot[y * CellPx], EndShot[y * CellPx], sizeof StartShot[0] * CellPx) != 0) return false;
  for (int x = 0; x < ShownCols; x++)
    if (PlanesDiffer(x, y)) return false;
  return true;
}

static uint8_t ForeWithAttrs(uint8_t fore, uint8_t attrs) { return static_cast<uint8_t>(fore | attrs << AttrShift); }

static void Record(Step& s, int x, int y, const uint8_t (&before)[CellPixels], const uint8_t (&after)[CellPixels]) {
  const uint8_t place[8] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                            StartChar[x][y], ForeWithAttrs(StartFore[x][y], StartAttr[x][y]), StartBack[x][y],
                            CharPlane[x][y], ForeWithAttrs(ForePlane[x][y], AttrPlane[x][y]), BackPlane[x][y]};
  s.cells.insert(s.cells.end(), place, place + 8);
  EncodePixels(before, s.cells);
  EncodePixels(after, s.cells);
}

static void Keep(Step&& s) {
  for (const Step& u : Undone) Bytes -= StepBytes(u);
  Undone.clear();
  s.cells.shrink_to_fit();
  Bytes += StepBytes(s);
  Done.push_back(std::move(s));
  while (Bytes > UndoBudgetBytes && Done.size() > 1) {
    Bytes -= StepBytes(Done.front());
    Done.pop_front();
  }
}

void KeepPictureForUndo() {
  if (Depth == 0 || PictureKept) return;
  StartPicture = WholePicture();
  PictureKept = true;
}

static void NoteTag(Step& s) {
  std::string tag = TakePictureTag();
  if (tag == StartTag) return;
  s.tagChanged = true;
  s.tagBefore = std::move(StartTag);
  s.tagAfter = std::move(tag);
}

// The step's picture was kept whole: it is one entry when any cell of it changed.
static void EndWholeStep() {
  PictureKept = false;
  if (SamePicture(StartPicture, WholePicture())) return;
  Step s;
  s.before = StartMarks;
  s.after = MarksNow();
  s.picture = std::make_unique<PictureRows>(std::move(StartPicture));
  StartPicture = PictureRows();
  if (UndoKeepsOthersCells) s.leftBehind = std::make_unique<PictureRows>(WholePicture());
  NoteTag(s);
  Keep(std::move(s));
  if (PictureHasUnsavedChanges()) NotePictureChanged();
}

UndoStep::~UndoStep() {
  if (Depth == 0 || --Depth > 0) return;
  if (PictureKept) {
    EndWholeStep();
    return;
  }
  CaptureCanvas(EndShot);
  Step s;
  s.before = StartMarks;
  s.after = MarksNow();
  bool pictureChanged = false;
  for (int y = 0; y < ShownRows; y++) {
    if (RowUnchanged(y)) continue;
    for (int x = 0; x < ShownCols; x++) {
      uint8_t before[CellPixels], after[CellPixels];
      CellOf(StartShot, x, y, before);
      CellOf(EndShot, x, y, after);
      bool planes = PlanesDiffer(x, y);
      if (!planes && std::memcmp(before, after, CellPixels) == 0) continue;
      pictureChanged |= planes;
      Record(s, x, y, before, after);
    }
  }
  if (!pictureChanged) return;
  NoteTag(s);
  Keep(std::move(s));
  // Noticed as unsaved already, unless the step itself ended on a picture on disk (Öffnen).
  if (PictureHasUnsavedChanges()) NotePictureChanged();
}

// Paints a cell's pixels where the screen differs from them.
static void PaintPixels(int x, int y, const uint8_t (&p)[CellPixels]) {
  bool same = true;
  for (int r = 0; r < CellPx && same; r++)
    same = std::memcmp(&pc::Vram[CellTop(y) + r][CellLeft(x)], p + r * CellPx, CellPx) == 0;
  if (same) return;
  uint8_t image[ImageHeader + CellPixels];
  GetImage(CellLeft(x), CellTop(y), CellLeft(x) + CellPx - 1, CellTop(y) + CellPx - 1, image);
  std::memcpy(image + ImageHeader, p, CellPixels);
  PutImage(CellLeft(x), CellTop(y), image, CopyPut);
}

static void RedrawBlockRows(const Marks& m) {
  if (m.x1 != NoMark) RedrawRows(m.y1, m.y2);
}

// Whether cell (x, y) holds one side of a record (char, foreground with attributes, background).
static bool HoldsSide(int x, int y, const uint8_t* side) {
  return CharPlane[x][y] == side[0] && ForeWithAttrs(ForePlane[x][y], AttrPlane[x][y]) == side[1] &&
         BackPlane[x][y] == side[2];
}

// An undo or redo that gets back to the saved cells leaves nothing unsaved.
static void NoteOutcome() {
  if (PictureIsTheSavedOne())
    MarkPictureSaved();
  else
    NotePictureChanged();
}

// The picture that a whole step's other side makes of the picture now: only the cells that still
// hold what the step's own side left there take the other side's.
static PictureRows KeepingOthersCells(const Step& s, bool toBefore) {
  const PictureRows& to = toBefore ? *s.picture : *s.leftBehind;
  const PictureRows& from = toBefore ? *s.leftBehind : *s.picture;
  PictureRows now = WholePicture();
  size_t rows = std::max({now.size(), to.size(), from.size()});
  now.resize(rows, BlankRow());
  for (size_t y = 0; y < rows; y++) {
    const PictureRow &t = RowOrBlank(to, y), &f = RowOrBlank(from, y);
    PictureRow& n = now[y];
    for (int x = 0; x < ShownCols; x++) {
      bool held = n.Chars[x] == f.Chars[x] && n.Fores[x] == f.Fores[x] && n.Backs[x] == f.Backs[x] &&
                  n.Attrs[x] == f.Attrs[x];
      if (!held) continue;
      n.Chars[x] = t.Chars[x], n.Fores[x] = t.Fores[x], n.Backs[x] = t.Backs[x], n.Attrs[x] = t.Attrs[x];
    }
  }
  return now;
}

// The picture kept whole and the picture now change places; the canvas is painted anew.
static void ApplyWhole(Step& s, bool toBefore) {
  const Marks& to = toBefore ? s.before : s.after;
  MouseHide();
  ToggleCursorMark();
  if (s.leftBehind) {
    ReplacePicture(KeepingOthersCells(s, toBefore), to.view);
  } else {
    PictureRows now = WholePicture();
    ReplacePicture(std::move(*s.picture), to.view);
    *s.picture = std::move(now);
  }
  CursorX = to.cursorX;
  CursorY = to.cursorY;
  SetBlock(to);
  if (s.tagChanged) PutPictureTag(toBefore ? s.tagBefore : s.tagAfter);
  RedrawRows(0, ShownRows - 1);
  ToggleCursorMark();
  MouseShow();
  NoteOutcome();
}

// Brings the screen from the step's side `from` to its side `to` (before or after). The
// cursor mark is shown at the cursor as it is now; a block marked since the step ended is
// unmarked first, so that only the step's own cells need their pixels.
static void Apply(Step& s, bool toBefore) {
  if (s.picture) {
    ApplyWhole(s, toBefore);
    return;
  }
  const Marks& from = toBefore ? s.after : s.before;
  const Marks& to = toBefore ? s.before : s.after;
  MouseHide();
  ToggleCursorMark();
  // The step's cells are those of its rows: shown again where the user scrolled away.
  if (ViewRow != from.view) {
    ShowRowsFrom(from.view);
    RedrawRows(0, ShownRows - 1);
  }
  Marks now = MarksNow();
  if (!SameBlock(now, from)) {
    SetBlock(from);
    RedrawBlockRows(now);
    RedrawBlockRows(from);
  }
  bool markDrawn = false;
  for (const uint8_t* in = s.cells.data(); in < s.cells.data() + s.cells.size();) {
    int x = in[0], y = in[1];
    const uint8_t* cell = toBefore ? in + 2 : in + 5;
    const uint8_t* left = toBefore ? in + 5 : in + 2;
    if (UndoKeepsOthersCells && !HoldsSide(x, y, left)) {
      uint8_t skipped[CellPixels];
      in = DecodePixels(DecodePixels(in + 8, skipped), skipped);
      continue;
    }
    CharPlane[x][y] = cell[0];
    ForePlane[x][y] = cell[1] & ((1 << AttrShift) - 1);
    AttrPlane[x][y] = cell[1] >> AttrShift;
    BackPlane[x][y] = cell[2];
    uint8_t before[CellPixels], after[CellPixels];
    in = DecodePixels(in + 8, before);
    in = DecodePixels(in, after);
    PaintPixels(x, y, toBefore ? before : after);
    if (x == to.cursorX && y == to.cursorY) markDrawn = true;
  }
  CursorX = to.cursorX;
  CursorY = to.cursorY;
  SetBlock(to);
  if (s.tagChanged) PutPictureTag(toBefore ? s.tagBefore : s.tagAfter);
  if (!markDrawn) ToggleCursorMark();
  MouseShow();
  NoteOutcome();
}

bool Undo() {
  if (Depth > 0 || Done.empty()) return false;
  Apply(Done.back(), true);
  Undone.push_back(std::move(Done.back()));
  Done.pop_back();
  return true;
}

bool Redo() {
  if (Depth > 0 || Undone.empty()) return false;
  Apply(Undone.back(), false);
  Done.push_back(std::move(Undone.back()));
  Undone.pop_back();
  return true;
}
