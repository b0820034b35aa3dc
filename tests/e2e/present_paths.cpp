// present_paths: the window surface with the CPU scaler and the SDL renderer must put the same
// pixels into the window, in both view modes, at the sizes a window is opened or dragged to.
// Each case opens the window both ways over the same two frames (every screen colour, the pointer
// cut by the right edge), reads the window's pixels back and compares them. Where the 4:3 mode
// filters across columns (odd window sizes) a graphics driver's own rounding of positions may
// move a channel by one or two; everywhere else the pixels must be the same. Needs a display;
// prints one line per case, exit 1 on any case out of bounds, 77 where SDL's renderer is not
// OpenGL (the way frames went before, which the surface has to match).
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <SDL.h>

#include "pc/mouse_driver.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/sdl_stats.h"
#include "hosts/sdl/sdl_video.h"
#include "pc/vga.h"

namespace {
constexpr int Skip = 77;  // CTest's skip code

struct Case {
  int w, h;
  bool square;
  long tolerance;  // largest channel difference allowed
};
constexpr Case Cases[] = {
    {1280, 960, false, 0}, {1280, 960, true, 0},   {640, 480, false, 0},   {1920, 1080, false, 0},
    {1920, 1080, true, 0}, {700, 300, true, 0},    {800, 600, true, 0},    {1920, 1200, true, 0},
    {640, 350, false, 2},  {1000, 700, false, 2},  {1601, 1199, false, 2},
};

void Noise() {
  std::mt19937 random(11);
  for (auto& row : pc::Vram)
    for (uint8_t& px : row) px = static_cast<uint8_t>(random() % pc::ScreenColours);
  for (int x = 0; x < pc::ScreenWidth; x++) pc::Vram[100][x] = static_cast<uint8_t>(x / 40);  // bands
  pc::VramWritten();
}

void ShowPointerAt(int x, int y) {
  pc::MouseRegisters r{1, 0, 0, 0};
  pc::MouseInterrupt(r);
  pc::HostPointerTo(x, y);
}

// The window's pixels after one present of the frame, the one way or the other.
bool Capture(const char* way, const Case& c, std::vector<uint32_t>& rgb, int& w, int& h, std::string& what) {
  setenv("ANSIMAL_VIDEO", way, 1);
  std::string error;
  if (!pc::StartWindowHost(error)) {
    std::fprintf(stderr, "present_paths: %s\n", error.c_str());
    return false;
  }
  pc::sdl::ResizeWindow(c.w, c.h);
  for (int i = 0; i < 20; i++) {  // let the resize reach the window
    SDL_PumpEvents();
    SDL_Delay(5);
  }
  if (c.square) pc::sdl::ToggleViewMode();
  Noise();
  ShowPointerAt(635, 200);
  pc::sdl::RepaintNeeded();
  pc::sdl::ShowFrameIfChanged();
  // A second frame that differs in a few rows and the pointer's place: the surface sends only
  // those rows, the renderer the whole frame.
  for (int y : {0, 57, 58, 59, 349}) std::fill_n(pc::Vram[y], pc::ScreenWidth, uint8_t(y % pc::ScreenColours));
  pc::VramWritten();
  pc::HostPointerTo(300, 120);
  pc::sdl::ShowFrameIfChanged();
  bool ok = pc::sdl::ReadWindowPixels(rgb, w, h);
  what = pc::sdl::RendererDescription();
  pc::StopWindowHost();
  return ok;
}
}  // namespace

int main() {
  int failures = 0;
  for (const Case& c : Cases) {
    std::vector<uint32_t> a, b;
    int aw, ah, bw, bh;
    std::string aWhat, bWhat;
    if (!Capture("renderer", c, a, aw, ah, aWhat) || !Capture("surface", c, b, bw, bh, bWhat)) return 1;
    if (aWhat.rfind("opengl", 0) != 0) {  // the renderer the editor drew with before: OpenGL's filter
      std::printf("SKIP: SDL's renderer here is %s, not OpenGL\n", aWhat.c_str());
      return Skip;
    }
    long differ = 0, worst = 0;
    if (aw == bw && ah == bh)
      for (size_t i = 0; i < a.size(); i++) {
        if (a[i] == b[i]) continue;
        differ++;
        for (int shift : {0, 8, 16})
          worst = std::max(worst, std::labs(long((a[i] >> shift) & 0xFF) - long((b[i] >> shift) & 0xFF)));
      }
    bool same = aw == bw && ah == bh && worst <= c.tolerance;
    std::printf("%-4s %4dx%-4d %-7s %-22s %-22s differing pixels %ld, largest channel difference %ld\n",
                same ? "ok" : "FAIL", c.w, c.h, c.square ? "square" : "4:3", aWhat.c_str(), bWhat.c_str(), differ,
                worst);
    failures += !same;
  }
  return failures ? 1 : 0;
}
