// The unsaved-changes state. Any module may note a change; the planes are also compared with a
// copy of them taken at the last look, so a change nobody noted still counts.
#include "canvas/changes.h"

#include <cstring>

#include "canvas/canvas.h"

namespace {
uint32_t Changes = 0;  // changes noted since start-up
uint32_t SavedAt = 0;  // Changes when the picture was last saved
uint8_t SeenChars[CanvasCols][CanvasRows];  // the planes at the last look
uint8_t SeenFores[CanvasCols][CanvasRows];
uint8_t SeenBacks[CanvasCols][CanvasRows];
}  // namespace

static void RememberPlanes() {
  std::memcpy(SeenChars, CharPlane, sizeof SeenChars);
  std::memcpy(SeenFores, ForePlane, sizeof SeenFores);
  std::memcpy(SeenBacks, BackPlane, sizeof SeenBacks);
}

static void NoticeCellChanges() {
  if (std::memcmp(SeenChars, CharPlane, sizeof SeenChars) == 0 &&
      std::memcmp(SeenFores, ForePlane, sizeof SeenFores) == 0 &&
      std::memcmp(SeenBacks, BackPlane, sizeof SeenBacks) == 0)
    return;
  RememberPlanes();
  Changes++;
}

void NotePictureChanged() {
  RememberPlanes();
  Changes++;
}

bool PictureHasUnsavedChanges() {
  NoticeCellChanges();
  return Changes != SavedAt;
}

void MarkPictureSaved() {
  NoticeCellChanges();
  SavedAt = Changes;
}

void ResetChanges() {
  RememberPlanes();
  Changes = SavedAt = 0;
}

uint32_t PictureChangeCount() {
  NoticeCellChanges();
  return Changes;
}
