// Where the 640x350 screen sits in a window, in both display modes: the destination rectangle
// in output pixels, the whole-factor prescale of the 4:3 mode, the window size to open with,
// and the way back from a window point to a screen pixel. Pure geometry, no host library.
#pragma once

namespace pc {

enum class ViewMode {
  Monitor43,     // the screen stretched to 4:3, as a monitor of the time showed it
  SquarePixels,  // each screen pixel a square of a whole number of output pixels
};

struct ViewRect {
  int x, y, w, h;  // output pixels
};

struct ViewLayout {
  ViewRect dest;           // centred, black bars around it
  int prescaleX, prescaleY;  // whole factors of the sharp first step (4:3 mode; 1 otherwise)
};

ViewLayout LayoutView(int outputW, int outputH, ViewMode mode);

// The window to open: twice the screen's width where the desktop (usable area) has room.
void PreferredWindowSize(int desktopW, int desktopH, ViewMode mode, int& w, int& h);

// A window point (window coordinates; the output may have more pixels, HiDPI) to the screen
// pixel under it, clamped to the screen.
void WindowPointToScreen(int wx, int wy, int windowW, int windowH, int outputW, int outputH,
                         ViewMode mode, int& sx, int& sy);

}  // namespace pc
