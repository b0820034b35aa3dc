// The undo history. A step keeps only the canvas cells it changed: their plane bytes and their
// 8x8 screen pixels from before and after it, with the cursor and the block marks on both sides,
// so that undo and redo put back exactly what the screen showed, painting only those cells. A
// step that changed the picture's name or record (Open, New) gives those back too.
#pragma once
#include <cstddef>

// The history is bounded by bytes: a changed cell costs 26 bytes (2 for its place, 6 for its
// plane bytes, the attributes sharing the foreground's, 18 for its pixels in two colours), so
// even a step that changes every cell (about 62 KB) fits 1,000 times. The oldest steps go
// first when the budget is full.
constexpr size_t UndoBudgetBytes = size_t{64} << 20;

void UndoReset();

// One step for the life of the object: everything done from its making to its end, on every
// path out of the scope. Steps made inside an open step join it. Make one where the main loop
// waits for input: the cursor mark shown at the cursor, as commands and keys are entered and
// left. A step that changes no cell of the picture leaves no entry; a new entry drops what
// could be redone.
class UndoStep {
 public:
  UndoStep();
  ~UndoStep();
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;
};
// The same around one function.
template <typename Fn>
void RunAsStep(Fn&& fn) {
  UndoStep step;
  fn();
}

// Set while others may change the picture too (a shared room): undo and redo then put back only
// the cells that still hold what the step left there, and leave the others' later work alone.
extern bool UndoKeepsOthersCells;
// Called by the picture store before it changes rows outside the shown ones or shows others:
// the open step then keeps the whole picture as it was, and its undo puts all of it back.
// Without an open step it does nothing.
void KeepPictureForUndo();

// Ctrl+Z and Ctrl+Shift+Z, from the main loop's waiting state. Settings (current colours,
// directions, insert mode) stay. False when there is nothing to undo or redo.
bool Undo();
bool Redo();

size_t UndoSteps();
size_t RedoSteps();
size_t UndoHistoryBytes();
