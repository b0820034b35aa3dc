// The one path of every menu item and key command: what it needs, its undo step, the command,
// the repaint.
#include <optional>

#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "canvas/undo.h"
#include "commands/menus.h"

static void RepaintAfter(Repaint after, int blockFirst, int blockLast) {
  switch (after) {
    case Repaint::Itself:
      break;
    case Repaint::BlockRows:
      RedrawRowsUnderMark(blockFirst, blockLast);
      break;
    case Repaint::WholeCanvas:
      RedrawCanvasFromHome();
      break;
  }
}

void RunCommand(const MenuItem& item) {
  if (!item.Command) return;
  if (item.Need == Needs::Block && !BlockMarked()) return;
  int blockFirst = BlockY1, blockLast = BlockY2;
  std::optional<UndoStep> step;
  if (item.Undo == Step::One) step.emplace();
  item.Command();
  RepaintAfter(item.After, blockFirst, blockLast);
}
