// Panels, zoom animations (one outline per retrace) and the saved-background slot.
#include "ui/panels.h"

#include "ui/console.h"
#include "ui/graphics.h"
#include "ui/retrace.h"

// Windows open and close over one saved image: SaveArea fills SaveUnder, RestoreArea paints it
// back as often as needed, and ReleaseArea gives the memory up. SaveArea overwrites the slot's
// pointer, so an earlier image must be released first. The zoom animations draw straight onto the
// screen and save nothing themselves.
SaveUnderSlot SaveUnder = {nullptr, 0, 0, 0};

// The bottom line starts at x1 + 1, which leaves the lower left corner in topLeft; the upper right
// corner is drawn last and ends in bottomRight.
void Frame3D(int x1, int y1, int x2, int y2, int topLeft, int bottomRight) {
  SetColor(topLeft);
  Line(x1, y2, x1, y1);
  Line(x1, y1, x2, y1);
  SetColor(bottomRight);
  Line(x1 + 1, y2, x2, y2);
  Line(x2, y2, x2, y1);
}

void Panel3D(int x1, int y1, int x2, int y2, int topLeft, int fill, int bottomRight) {
  SetFillStyle(SolidFill, fill);
  Bar(x1, y1, x2, y2);
  Frame3D(x1, y1, x2, y2, topLeft, bottomRight);
}

// Steps are integer quotients kept in 8 bits, as the animation always computed them.
ZoomOutline ZoomOutlineOf(int x1, int y1, int x2, int y2, int k) {
  int cx = x1 + (x2 - x1) / 2, cy = y1 + (y2 - y1) / 2;
  // For x from 200 to 400 the half-width is 100 and the step 19, so outline 0 spans 295 to 305 and
  // outline 4 spans 219 to 381.
  auto step = [](int d) { return static_cast<int>(static_cast<uint8_t>((d - 5) / 5)); };
  int sl = step(cx - x1), sr = step(x2 - cx), st = step(cy - y1), sb = step(y2 - cy);
  return {cx - 5 - sl * k, cy - 5 - st * k, cx + 5 + sr * k, cy + 5 + sb * k};
}

bool ZoomAnimates(int x1, int y1, int x2, int y2) { return (x2 - x1) / 2 >= 5 && (y2 - y1) / 2 >= 5; }

static void DrawOutline(int x1, int y1, int x2, int y2, int k, int a, int b) {
  ZoomOutline o = ZoomOutlineOf(x1, y1, x2, y2, k);
  Frame3D(o.x1, o.y1, o.x2, o.y2, a, b);
}

void ZoomOpen(int x1, int y1, int x2, int y2, int a, int b) {
  if (!ZoomAnimates(x1, y1, x2, y2)) return;
  for (int k = 0; k <= 4; k++) {
    WaitRetrace();
    DrawOutline(x1, y1, x2, y2, k, a, b);
  }
}

// The first pass draws all five outlines at once; the second recolours them from the largest
// inwards, one per retrace.
void ZoomClose(int x1, int y1, int x2, int y2, int a1, int b1, int a2, int b2) {
  if (!ZoomAnimates(x1, y1, x2, y2)) return;
  for (int k = 4; k >= 0; k--) DrawOutline(x1, y1, x2, y2, k, a1, b1);
  for (int k = 4; k >= 0; k--) {
    WaitRetrace();
    DrawOutline(x1, y1, x2, y2, k, a2, b2);
  }
}

void SaveArea(int x1, int y1, int x2, int y2) {
  SaveUnder.Size = ImageSize(x1, y1, x2, y2);
  SaveUnder.Block = GetMem(SaveUnder.Size);
  SaveUnder.X = x1;
  SaveUnder.Y = y1;
  GetImage(x1, y1, x2, y2, SaveUnder.Block);
}

void RestoreArea() {
  if (SaveUnder.Block) PutImage(SaveUnder.X, SaveUnder.Y, SaveUnder.Block, CopyPut);
}

void ReleaseArea() {
  if (SaveUnder.Block) FreeMem(SaveUnder.Block, SaveUnder.Size);
  SaveUnder.Size = 0;
}

void OpenDialogArea(int bottom) { SaveArea(DialogX1, DialogY1, DialogX2, bottom); }

// The first restore removes the window before the outlines appear, the second removes the
// outlines. The release comes last because both restores need the image.
void CloseWindowArea(int x1, int y1, int x2, int y2) {
  RestoreArea();
  ZoomClose(x1, y1, x2, y2, 2, 3, 7, 7);
  RestoreArea();
  ReleaseArea();
}

void CloseDialog(int bottom) { CloseWindowArea(DialogX1, DialogY1, DialogX2, bottom); }

void FlushKeys() {
  while (KeyPressed()) ReadKey();
}
