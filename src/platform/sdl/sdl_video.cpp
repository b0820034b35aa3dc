// Frames go through a 640x350 streaming texture. A copy of the inputs of the frame on show
// (framebuffer, colours, pointer) tells whether anything changed; the pointer is drawn into
// the texture only, never into the framebuffer. The 4:3 mode first scales by whole factors into
// a target texture, then smoothly to the final size, so that every row comes out equally thick.
#include "platform/sdl/sdl_video.h"

#include <SDL.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>

#include "platform/mouse_driver.h"
#include "platform/sdl/sdl_stats.h"
#include "platform/view_rect.h"
#include "platform/vga.h"

namespace pc::sdl {

namespace {
constexpr char WindowTitle[] = "ansimal";
constexpr int DecorationAllowance = 64;  // pixels of title bar and panels kept free on the desktop

// The mouse driver's arrow: '#' black outline, '.' white, ' ' transparent; hot spot top left.
constexpr int ArrowW = 11, ArrowH = 16;
constexpr const char* Arrow[ArrowH] = {
    "##         ", "#.#        ", "#..#       ", "#...#      ", "#....#     ", "#.....#    ",
    "#......#   ", "#.......#  ", "#........# ", "#.....#####", "#..#..#    ", "#.# #..#   ",
    "##  #..#   ", "     #..#  ", "     #..#  ", "      ###  ",
};
constexpr uint32_t Black = 0xFF000000, White = 0xFFFFFFFF;

// What a frame is made of besides the framebuffer; equal frames look the same.
struct Look {
  uint32_t colours[ScreenColours];  // 0xRRGGBB of each screen colour
  bool pointerVisible;
  int pointerX, pointerY;           // screen pixels, 0 while hidden
  bool operator==(const Look&) const = default;
};

struct Frame {
  Look look;
  uint8_t vram[ScreenHeight][ScreenWidth];  // screen colours
};

SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
SDL_Texture* ScreenTexture = nullptr;     // 640x350, the frame with the pointer
SDL_Texture* Prescaled = nullptr;         // the whole-factor step of the 4:3 mode
int PrescaledW = 0, PrescaledH = 0;       // its size in pixels
bool TargetsWork = false;                 // the renderer can draw into textures
ViewMode Mode = ViewMode::Monitor43;
bool Repaint = true;                      // the window must be drawn even if the frame is the same
Frame Shown;                              // the frame on show
}  // namespace

static void DrawPointer(uint32_t* pixels, int pitchPixels, int px, int py) {
  for (int y = 0; y < ArrowH; y++) {
    int sy = py + y;
    if (sy < 0 || sy >= ScreenHeight) continue;
    for (int x = 0; x < ArrowW; x++) {
      int sx = px + x;
      char c = Arrow[y][x];
      if (sx < 0 || sx >= ScreenWidth || c == ' ') continue;
      pixels[sy * pitchPixels + sx] = c == '#' ? Black : White;
    }
  }
}

static void UploadFrame() {
  void* raw;
  int pitch;
  if (SDL_LockTexture(ScreenTexture, nullptr, &raw, &pitch) != 0) return;
  uint32_t* pixels = static_cast<uint32_t*>(raw);
  int pitchPixels = pitch / static_cast<int>(sizeof(uint32_t));
  uint32_t argb[ScreenColours];
  for (int c = 0; c < ScreenColours; c++) argb[c] = 0xFF000000 | Shown.look.colours[c];
  for (int y = 0; y < ScreenHeight; y++) {
    uint32_t* row = pixels + y * pitchPixels;
    for (int x = 0; x < ScreenWidth; x++) row[x] = argb[Shown.vram[y][x] & 0x0F];
  }
  if (Shown.look.pointerVisible)
    DrawPointer(pixels, pitchPixels, Shown.look.pointerX, Shown.look.pointerY);
  SDL_UnlockTexture(ScreenTexture);
}

static bool EnsurePrescaled(int w, int h) {
  if (Prescaled && PrescaledW == w && PrescaledH == h) return true;
  if (Prescaled) SDL_DestroyTexture(Prescaled);
  Prescaled = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!Prescaled) return false;
  SDL_SetTextureScaleMode(Prescaled, SDL_ScaleModeLinear);
  PrescaledW = w;
  PrescaledH = h;
  return true;
}

static void Render() {
  int outW, outH;
  SDL_GetRendererOutputSize(Renderer, &outW, &outH);
  ViewLayout layout = LayoutView(outW, outH, Mode);
  SDL_Rect dest = {layout.dest.x, layout.dest.y, layout.dest.w, layout.dest.h};
  SDL_SetRenderTarget(Renderer, nullptr);
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  bool twoSteps = Mode == ViewMode::Monitor43 && TargetsWork &&
                  EnsurePrescaled(ScreenWidth * layout.prescaleX, ScreenHeight * layout.prescaleY);
  SDL_SetTextureScaleMode(ScreenTexture, Mode == ViewMode::Monitor43 && !twoSteps
                                             ? SDL_ScaleModeLinear
                                             : SDL_ScaleModeNearest);
  if (twoSteps) {
    SDL_SetRenderTarget(Renderer, Prescaled);
    SDL_RenderCopy(Renderer, ScreenTexture, nullptr, nullptr);
    SDL_SetRenderTarget(Renderer, nullptr);
    SDL_RenderCopy(Renderer, Prescaled, nullptr, &dest);
  } else {
    SDL_RenderCopy(Renderer, ScreenTexture, nullptr, &dest);
  }
  SDL_RenderPresent(Renderer);
}

static Look CurrentLook() {
  Look l{};
  for (int c = 0; c < ScreenColours; c++) l.colours[c] = ScreenColourRgb(static_cast<uint8_t>(c));
  l.pointerVisible = PointerVisible();
  l.pointerX = l.pointerVisible ? PointerX() : 0;
  l.pointerY = l.pointerVisible ? PointerY() : 0;
  return l;
}

bool ShowFrameIfChanged() {
  if (!Renderer) return false;
  Look now = CurrentLook();
  bool same = now == Shown.look && std::memcmp(Vram, Shown.vram, sizeof Shown.vram) == 0;
  if (same && !Repaint) return false;
  if (!same) {
    Shown.look = now;
    std::memcpy(Shown.vram, Vram, sizeof Shown.vram);
    UploadFrame();
  }
  Repaint = false;
  Render();
  return true;
}

void RepaintNeeded() { Repaint = true; }

std::string RendererDescription() {
  SDL_RendererInfo info;
  int w, h;
  if (!Renderer || SDL_GetRendererInfo(Renderer, &info) != 0 || SDL_GetRendererOutputSize(Renderer, &w, &h) != 0)
    return "";
  return std::string(info.name) + " " + std::to_string(w) + "x" + std::to_string(h);
}

static void OpeningSize(int& w, int& h) {
  SDL_Rect usable;
  int deskW = 1 << 14, deskH = 1 << 14;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    deskW = usable.w;
    deskH = usable.h - DecorationAllowance;
  }
  PreferredWindowSize(deskW, deskH, Mode, w, h);
}

bool OpenVideo(std::string& error) {
  int w, h;
  OpeningSize(w, h);
  Window = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!Window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_TARGETTEXTURE);
  if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, 0);
  if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
  if (Renderer)
    ScreenTexture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight);
  if (!ScreenTexture) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    CloseVideo();
    return false;
  }
  TargetsWork = SDL_RenderTargetSupported(Renderer);
  SDL_ShowCursor(SDL_DISABLE);
  Shown = Frame{};
  UploadFrame();
  Repaint = true;
  return true;
}

void CloseVideo() {
  if (Prescaled) SDL_DestroyTexture(Prescaled);
  if (ScreenTexture) SDL_DestroyTexture(ScreenTexture);
  if (Renderer) SDL_DestroyRenderer(Renderer);
  if (Window) SDL_DestroyWindow(Window);
  Prescaled = ScreenTexture = nullptr;
  PrescaledW = PrescaledH = 0;
  Renderer = nullptr;
  Window = nullptr;
  Mode = ViewMode::Monitor43;
}

// X11 takes a title through the character type of the locale, and under the C locale the
// program runs in, a title with an en dash or an umlaut would never reach the window manager's
// UTF-8 name; the title alone is set in a UTF-8 one.
void SetTitle(const char* utf8) {
  if (!Window) return;
  std::string before = setlocale(LC_CTYPE, nullptr);
  bool utf8Locale = setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  SDL_SetWindowTitle(Window, utf8);
  if (utf8Locale) setlocale(LC_CTYPE, before.c_str());
}

void ToggleFullscreen() {
  bool full = SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Repaint = true;
}

void ToggleViewMode() {
  Mode = Mode == ViewMode::Monitor43 ? ViewMode::SquarePixels : ViewMode::Monitor43;
  Repaint = true;
}

void WindowToScreen(int wx, int wy, int& sx, int& sy) {
  int winW, winH, outW, outH;
  SDL_GetWindowSize(Window, &winW, &winH);
  SDL_GetRendererOutputSize(Renderer, &outW, &outH);
  WindowPointToScreen(wx, wy, winW, winH, outW, outH, Mode, sx, sy);
}

}  // namespace pc::sdl
