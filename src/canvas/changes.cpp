// The unsaved-changes state. Any module may note a change; the planes are also compared with a
// copy of them taken at the last look, so a change nobody noted still counts.
#include "canvas/changes.h"

#include <cstring>

#include "canvas/canvas.h"
#include "canvas/picture.h"

namespace {
// A copy of the four planes.
struct Planes {
  uint8_t Chars[CanvasCols][CanvasRows];
  uint8_t Fores[CanvasCols][CanvasRows];
  uint8_t Backs[CanvasCols][CanvasRows];
  uint8_t Attrs[CanvasCols][CanvasRows];
};

uint32_t Changes = 0;  // changes noted since start-up
uint32_t SavedAt = 0;  // Changes when the picture was last saved
Planes Seen;           // the planes at the last look
PictureRows Saved;     // the whole picture when it was last saved
}  // namespace

static void Remember(Planes& p) {
  std::memcpy(p.Chars, CharPlane, sizeof p.Chars);
  std::memcpy(p.Fores, ForePlane, sizeof p.Fores);
  std::memcpy(p.Backs, BackPlane, sizeof p.Backs);
  std::memcpy(p.Attrs, AttrPlane, sizeof p.Attrs);
}

static bool SameAsNow(const Planes& p) {
  return std::memcmp(p.Chars, CharPlane, sizeof p.Chars) == 0 &&
         std::memcmp(p.Fores, ForePlane, sizeof p.Fores) == 0 &&
         std::memcmp(p.Backs, BackPlane, sizeof p.Backs) == 0 &&
         std::memcmp(p.Attrs, AttrPlane, sizeof p.Attrs) == 0;
}

static void NoticeCellChanges() {
  if (SameAsNow(Seen)) return;
  Remember(Seen);
  Changes++;
}

void NotePictureChanged() {
  Remember(Seen);
  Changes++;
}

bool PictureHasUnsavedChanges() {
  NoticeCellChanges();
  return Changes != SavedAt;
}

void MarkPictureSaved() {
  NoticeCellChanges();
  SavedAt = Changes;
  Saved = WholePicture();
}

void ResetChanges() {
  Remember(Seen);
  Saved = WholePicture();
  Changes = SavedAt = 0;
}

void BeforeViewMoves() { NoticeCellChanges(); }
void AfterViewMoved() { Remember(Seen); }

bool PictureIsTheSavedOne() { return SamePicture(WholePicture(), Saved); }

uint32_t PictureChangeCount() {
  NoticeCellChanges();
  return Changes;
}
