// Whether the picture holds changes that no save has put on disk: a count of changes, and the
// count and the cells at the last save. Cells changed by code that notes nothing are noticed
// too, by comparing the planes with the last look, so the state is right whatever changed them.
#pragma once
#include <cstdint>

void NotePictureChanged();
bool PictureHasUnsavedChanges();
// The picture as it is now is the one on disk (after a save, or after Open read it whole).
void MarkPictureSaved();
// Start-up: the picture as it is now counts as saved.
void ResetChanges();
// The cells are those of the last save (or of start-up): an undo that gets back there leaves
// nothing unsaved.
bool PictureIsTheSavedOne();
// Around the canvas planes' taking other rows of the same picture, which is no change: what
// changed before it is noticed first.
void BeforeViewMoves();
void AfterViewMoved();
// Changes noted so far; a new value means the picture changed since the last look.
uint32_t PictureChangeCount();
