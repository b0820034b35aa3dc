// Display geometry: the largest rectangle of the mode's shape that fits, centred.
#include "hosts/view_rect.h"

#include <algorithm>
#include <cmath>

#include "pc/vga.h"

namespace pc {

namespace {
// Places the screen in an output of any size and turns window points back into screen pixels.
// LayoutView picks the rectangle, by Fit or by a whole factor, and WindowPointToScreen calls it
// again instead of remembering a result, so pointer and picture agree only when both get the same
// output size and mode.
constexpr int AspectW = 4, AspectH = 3;  // a monitor of the time
constexpr int PreferredFactor = 2;       // window width: twice the screen's
}  // namespace

static ViewRect Centred(int outputW, int outputH, int w, int h) {
  return {(outputW - w) / 2, (outputH - h) / 2, w, h};
}

// Largest w:h rectangle inside the output (fractional scale).
static ViewRect Fit(int outputW, int outputH, int shapeW, int shapeH) {
  int w = outputW, h = outputW * shapeH / shapeW;
  if (h > outputH) {
    h = outputH;
    w = outputH * shapeW / shapeH;
  }
  // At least 1 each way, since WindowPointToScreen divides by these sizes.
  return Centred(outputW, outputH, std::max(w, 1), std::max(h, 1));
}

ViewLayout LayoutView(int outputW, int outputH, ViewMode mode) {
  outputW = std::max(outputW, 1);
  outputH = std::max(outputH, 1);
  if (mode == ViewMode::Monitor43) {
    ViewRect r = Fit(outputW, outputH, AspectW, AspectH);
    // A 1920x1080 output gives a 1440x1080 rectangle, so the factors are 1440 / 640 = 2 and 1080 /
    // 350 = 3.
    return {r, std::max(1, r.w / ScreenWidth), std::max(1, r.h / ScreenHeight)};
  }
  int k = std::min(outputW / ScreenWidth, outputH / ScreenHeight);
  // An output smaller than the screen leaves no whole factor, so the picture shrinks in its own
  // shape.
  if (k == 0) return {Fit(outputW, outputH, ScreenWidth, ScreenHeight), 1, 1};
  return {Centred(outputW, outputH, ScreenWidth * k, ScreenHeight * k), 1, 1};
}

void PreferredWindowSize(int desktopW, int desktopH, ViewMode mode, int& w, int& h) {
  if (mode == ViewMode::SquarePixels) {
    int k = std::clamp(std::min(desktopW / ScreenWidth, desktopH / ScreenHeight), 1, PreferredFactor);
    w = ScreenWidth * k;
    h = ScreenHeight * k;
    return;
  }
  w = ScreenWidth * PreferredFactor;
  h = w * AspectH / AspectW;
  if (w <= desktopW && h <= desktopH) return;
  // 1280x960 does not fit a 1024x768 desktop, which gives 1024x768.
  ViewRect r = Fit(std::max(desktopW, ScreenWidth / 2), std::max(desktopH, ScreenHeight / 2),
                   AspectW, AspectH);
  w = r.w;
  h = r.h;
}

void WindowPointToScreen(int wx, int wy, int windowW, int windowH, int outputW, int outputH,
                         ViewMode mode, int& sx, int& sy) {
  ViewRect r = LayoutView(outputW, outputH, mode).dest;
  double ox = static_cast<double>(wx) * outputW / std::max(windowW, 1);
  double oy = static_cast<double>(wy) * outputH / std::max(windowH, 1);
  sx = static_cast<int>(std::floor((ox - r.x) * ScreenWidth / r.w));
  sy = static_cast<int>(std::floor((oy - r.y) * ScreenHeight / r.h));
  // Points on the black bars land on the nearest edge pixel.
  sx = std::clamp(sx, 0, ScreenWidth - 1);
  sy = std::clamp(sy, 0, ScreenHeight - 1);
}

}  // namespace pc
