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
uint8_t SavedChars[CanvasCols][CanvasRows];  // the planes when the picture was last saved
uint8_t SavedFores[CanvasCols][CanvasRows];
uint8_t SavedBacks[CanvasCols][CanvasRows];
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

static void RememberSavedPlanes() {
  std::memcpy(SavedChars, CharPlane, sizeof SavedChars);
  std::memcpy(SavedFores, ForePlane, sizeof SavedFores);
  std::memcpy(SavedBacks, BackPlane, sizeof SavedBacks);
}

void MarkPictureSaved() {
  NoticeCellChanges();
  SavedAt = Changes;
  RememberSavedPlanes();
}

void ResetChanges() {
  RememberPlanes();
  RememberSavedPlanes();
  Changes = SavedAt = 0;
}

bool PictureIsTheSavedOne() {
  return std::memcmp(SavedChars, CharPlane, sizeof SavedChars) == 0 &&
         std::memcmp(SavedFores, ForePlane, sizeof SavedFores) == 0 &&
         std::memcmp(SavedBacks, BackPlane, sizeof SavedBacks) == 0;
}

uint32_t PictureChangeCount() {
  NoticeCellChanges();
  return Changes;
}
