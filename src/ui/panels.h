// Three-dimensional panels and outlines, the opening and closing animations of windows, the
// one saved screen image behind an open dialog or menu, and emptying the keyboard buffer.
#pragma once
#include <cstdint>

void Panel3D(int x1, int y1, int x2, int y2, int topLeft, int fill, int bottomRight);
void Frame3D(int x1, int y1, int x2, int y2, int topLeft, int bottomRight);
void ZoomOpen(int x1, int y1, int x2, int y2, int colourA, int colourB);
void ZoomClose(int x1, int y1, int x2, int y2, int a1, int b1, int a2, int b2);

struct ZoomOutline {
  int x1, y1, x2, y2;
};
// Outline k (0..4) of the animation for a rectangle.
ZoomOutline ZoomOutlineOf(int x1, int y1, int x2, int y2, int k);
// False for rectangles too small to animate (half-width or half-height under 5 pixels).
bool ZoomAnimates(int x1, int y1, int x2, int y2);

// The single slot for the screen behind a window.
struct SaveUnderSlot {
  uint8_t* Block;  // heap image, or nullptr when empty
  unsigned Size;   // bytes, as ImageSize gave them
  int X, Y;        // where the image goes back
};
extern SaveUnderSlot SaveUnder;
void SaveArea(int x1, int y1, int x2, int y2);
void RestoreArea();  // puts the image back, keeps it
void ReleaseArea();

// Dialogs of the middle of the screen: (200, 100)-(400, bottom).
constexpr int DialogX1 = 200, DialogY1 = 100, DialogX2 = 400;
void OpenDialogArea(int bottom);
void CloseDialog(int bottom);
// The same closing for a window of any rectangle whose background is in SaveUnder.
void CloseWindowArea(int x1, int y1, int x2, int y2);

void FlushKeys();
