// Frames are composed as colour indices (the framebuffer with the pointer drawn over it, never
// into the framebuffer) and compared row by row with the frame on show. Two ways to the window:
// the window surface, scaled on the CPU (hosts/scaler) with only the changed rows sent, which
// starts fast and costs least where there is no GPU; or an SDL renderer through a 640x350
// streaming texture, for outputs with more pixels than the window has points (HiDPI), where
// the surface would be scaled up blurred by the desktop. ANSIMAL_VIDEO=surface or =renderer
// forces either. In the renderer, the 4:3 mode first scales by whole factors into a target
// texture, then smoothly to the final size, so that every row comes out equally thick; the CPU
// scaler follows the same rule.
#include "hosts/sdl/sdl_video.h"

#include <SDL.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>

#include "pc/mouse_driver.h"
#include "hosts/pointer_arrow.h"
#include "hosts/scaler.h"
#include "hosts/sdl/sdl_state.h"
#include "hosts/sdl/sdl_stats.h"
#include "hosts/sdl/sdl_x11.h"
#include "hosts/view_rect.h"
#include "pc/vga.h"

namespace pc::sdl {

namespace {
constexpr char WindowTitle[] = "ansimal";
constexpr int DecorationAllowance = 64;  // pixels of title bar and panels kept free on the desktop

constexpr uint32_t Black = 0x000000, White = 0xFFFFFF;
constexpr uint32_t FullscreenAnswerMs = 250;  // a window manager's time to grant fullscreen

VideoState& V = State().video;  // the window host's record, its video part
}  // namespace

static void DrawPointer(uint8_t pixels[ScreenHeight][ScreenWidth], int px, int py) {
  ForEachArrowPixel(px, py, [&](int x, int y, bool outline) {
    pixels[y][x] = outline ? PointerOutline : PointerFill;
  });
}

static void ComposeFrame(Frame& f) {
  for (int c = 0; c < ScreenColours; c++) f.colours[c] = ScreenColourRgb(static_cast<uint8_t>(c));
  f.colours[PointerOutline] = Black;
  f.colours[PointerFill] = White;
  std::memcpy(f.pixels, Vram, sizeof f.pixels);
  if (PointerVisible()) DrawPointer(f.pixels, PointerX(), PointerY());
}

static void UploadFrame() {
  void* raw;
  int pitch;
  if (SDL_LockTexture(V.ScreenTexture, nullptr, &raw, &pitch) != 0) return;
  uint32_t argb[FrameColours];
  for (int c = 0; c < FrameColours; c++) argb[c] = 0xFF000000 | V.Shown.colours[c];
  for (int y = 0; y < ScreenHeight; y++) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(raw) + y * pitch);
    for (int x = 0; x < ScreenWidth; x++) row[x] = argb[V.Shown.pixels[y][x]];
  }
  SDL_UnlockTexture(V.ScreenTexture);
}

static bool EnsurePrescaled(int w, int h) {
  if (V.Prescaled && V.PrescaledW == w && V.PrescaledH == h) return true;
  if (V.Prescaled) SDL_DestroyTexture(V.Prescaled);
  V.Prescaled = SDL_CreateTexture(V.Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!V.Prescaled) return false;
  SDL_SetTextureScaleMode(V.Prescaled, SDL_ScaleModeLinear);
  V.PrescaledW = w;
  V.PrescaledH = h;
  return true;
}

static void Render() {
  int outW, outH;
  SDL_GetRendererOutputSize(V.Renderer, &outW, &outH);
  ViewLayout layout = LayoutView(outW, outH, V.Mode);
  SDL_Rect dest = {layout.dest.x, layout.dest.y, layout.dest.w, layout.dest.h};
  SDL_SetRenderTarget(V.Renderer, nullptr);
  SDL_SetRenderDrawColor(V.Renderer, 0, 0, 0, 255);
  SDL_RenderClear(V.Renderer);
  bool twoSteps = V.Mode == ViewMode::Monitor43 && V.TargetsWork &&
                  EnsurePrescaled(ScreenWidth * layout.prescaleX, ScreenHeight * layout.prescaleY);
  SDL_SetTextureScaleMode(V.ScreenTexture, V.Mode == ViewMode::Monitor43 && !twoSteps
                                             ? SDL_ScaleModeLinear
                                             : SDL_ScaleModeNearest);
  if (twoSteps) {
    SDL_SetRenderTarget(V.Renderer, V.Prescaled);
    SDL_RenderCopy(V.Renderer, V.ScreenTexture, nullptr, nullptr);
    SDL_SetRenderTarget(V.Renderer, nullptr);
    SDL_RenderCopy(V.Renderer, V.Prescaled, nullptr, &dest);
  } else {
    SDL_RenderCopy(V.Renderer, V.ScreenTexture, nullptr, &dest);
  }
}

// --- The surface path ---

// The first and last changed screen row from the one at `from` on: a run of changed rows, so
// that the window gets few rectangles; false when no row from there on changed.
static bool NextChangedRows(int from, int& first, int& last) {
  first = from;
  while (first < ScreenHeight && std::memcmp(V.Next.pixels[first], V.Shown.pixels[first], ScreenWidth) == 0) first++;
  if (first == ScreenHeight) return false;
  last = first;
  while (last + 1 < ScreenHeight && std::memcmp(V.Next.pixels[last + 1], V.Shown.pixels[last + 1], ScreenWidth) != 0)
    last++;
  return true;
}

static PixelFormat FormatOf(const SDL_PixelFormat* f) {
  return {f->Rshift, f->Gshift, f->Bshift, f->Amask};
}

// Sends the scaled picture to the window: everything after a change of size, mode or colours
// or when the window may have lost its contents (SDL may hand out a new surface then, even of
// the same size), otherwise only the rows that show changed screen rows.
static bool PresentToSurface(bool repaint) {
  SDL_Surface* surface = SDL_GetWindowSurface(V.Window);
  if (!surface || surface->format->BytesPerPixel != 4) return false;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  uint32_t* out = static_cast<uint32_t*>(surface->pixels);
  int pitch = surface->pitch / 4;
  bool relayout = repaint || !V.ScalerReady || surface->w != V.SurfaceW || surface->h != V.SurfaceH || V.Mode != V.ScaledMode ||
                  std::memcmp(V.Next.colours, V.Shown.colours, sizeof V.Next.colours) != 0;
  constexpr int MaxRects = 32;  // more runs than this: the rest goes as one
  SDL_Rect rects[MaxRects];
  int count = 0;
  if (relayout) {
    ScalerSetup(surface->w, surface->h, V.Mode, V.Next.colours, FormatOf(surface->format));
    V.SurfaceW = surface->w;
    V.SurfaceH = surface->h;
    V.ScaledMode = V.Mode;
    V.ScalerReady = true;
    FillBorders(out, pitch);
    ScaleRows(V.Next.pixels, out, pitch, {0, surface->h - 1});
  } else {
    int first, last;
    for (int from = 0; NextChangedRows(from, first, last); from = last + 1) {
      if (count == MaxRects) last = ScreenHeight - 1;
      OutputRows rows = OutputRowsShowing(first, last);
      if (rows.first > rows.last) continue;  // rows a small window leaves out
      ScaleRows(V.Next.pixels, out, pitch, rows);
      ViewRect d = ScalerDest();
      if (count < MaxRects)
        rects[count++] = {d.x, rows.first, d.w, rows.last - rows.first + 1};
      else
        rects[MaxRects - 1] = {d.x, rects[MaxRects - 1].y, d.w, rows.last - rects[MaxRects - 1].y + 1};
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (relayout) return SDL_UpdateWindowSurface(V.Window) == 0;
  return count == 0 || SDL_UpdateWindowSurfaceRects(V.Window, rects, count) == 0;
}

static Sources CurrentSources() {
  Sources s{};
  for (int c = 0; c < ScreenColours; c++) s.colours[c] = ScreenColourRgb(static_cast<uint8_t>(c));
  s.pointerVisible = PointerVisible();
  s.pointerX = s.pointerVisible ? PointerX() : 0;
  s.pointerY = s.pointerVisible ? PointerY() : 0;
  return s;
}

static void FollowFullscreenRequest();

bool ShowFrameIfChanged() {
  if (!V.Window) return false;
  FollowFullscreenRequest();
  Sources now = CurrentSources();
  bool drawn = VramWrites != V.ShownWrites;
  V.ShownWrites = VramWrites;
  if (!V.Repaint && now == V.ShownSources && (!drawn || std::memcmp(Vram, V.ShownVram, sizeof V.ShownVram) == 0)) return false;
  V.ShownSources = now;
  std::memcpy(V.ShownVram, Vram, sizeof V.ShownVram);
  ComposeFrame(V.Next);
  bool same = std::memcmp(&V.Next, &V.Shown, sizeof V.Next) == 0;
  if (same && !V.Repaint) return false;
  if (V.Way == Path::Surface) {
    bool sent = PresentToSurface(V.Repaint);
    V.Shown = V.Next;
    V.Repaint = !sent;  // all again next time, the window may show anything now
    return sent;
  } else {
    if (!same) {
      V.Shown = V.Next;
      UploadFrame();
    }
    Render();
    SDL_RenderPresent(V.Renderer);
  }
  V.Repaint = false;
  return true;
}

void RepaintNeeded() { V.Repaint = true; }

// The output's size in pixels.
static void OutputSize(int& w, int& h) {
  if (V.Way == Path::Renderer) {
    SDL_GetRendererOutputSize(V.Renderer, &w, &h);
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(V.Window);
  w = surface ? surface->w : 1;
  h = surface ? surface->h : 1;
}

std::string RendererDescription() {
  if (!V.Window) return "";
  int w, h;
  OutputSize(w, h);
  SDL_RendererInfo info;
  std::string name = V.Way == Path::Surface ? "surface"
                     : SDL_GetRendererInfo(V.Renderer, &info) == 0 ? info.name : "renderer";
  return name + " " + std::to_string(w) + "x" + std::to_string(h);
}

static void OpeningSize(int& w, int& h) {
  SDL_Rect usable;
  int deskW = 1 << 14, deskH = 1 << 14;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    deskW = usable.w;
    deskH = usable.h - DecorationAllowance;
  }
  PreferredWindowSize(deskW, deskH, V.Mode, w, h);
}

// The surface unless asked otherwise, or unless the window has more pixels than points: there
// only a renderer draws at the output's full resolution.
static Path ChoosePath() {
  const char* asked = SDL_getenv("ANSIMAL_VIDEO");
  if (asked && std::strcmp(asked, "renderer") == 0) return Path::Renderer;
  if (asked && std::strcmp(asked, "surface") == 0) return Path::Surface;
  int w, h, pw, ph;
  SDL_GetWindowSize(V.Window, &w, &h);
  SDL_GetWindowSizeInPixels(V.Window, &pw, &ph);
  return pw > w || ph > h ? Path::Renderer : Path::Surface;
}

static bool OpenRenderer() {
  V.Renderer = SDL_CreateRenderer(V.Window, -1, SDL_RENDERER_TARGETTEXTURE);
  if (!V.Renderer) V.Renderer = SDL_CreateRenderer(V.Window, -1, 0);
  if (!V.Renderer) V.Renderer = SDL_CreateRenderer(V.Window, -1, SDL_RENDERER_SOFTWARE);
  if (V.Renderer)
    V.ScreenTexture = SDL_CreateTexture(V.Renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight);
  if (!V.ScreenTexture) return false;
  V.TargetsWork = SDL_RenderTargetSupported(V.Renderer);
  UploadFrame();
  return true;
}

// SDL would back the surface with a renderer of its own where it finds one (here that is
// Mesa's software OpenGL: a dozen threads); the plain one is what this path is for.
static bool SurfaceWorks() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(V.Window);
  return surface && surface->format->BytesPerPixel == 4;
}

bool OpenVideo(std::string& error) {
  int w, h;
  OpeningSize(w, h);
  V.Window = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!V.Window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  V.Shown = Frame{};
  V.ShownSources = Sources{};
  std::memset(V.ShownVram, 0, sizeof V.ShownVram);
  V.ShownWrites = ~uint64_t{0};
  V.Way = ChoosePath();
  bool ready = V.Way == Path::Surface && SurfaceWorks();
  if (!ready) {
    V.Way = Path::Renderer;
    ready = OpenRenderer();
  }
  if (!ready) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    CloseVideo();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  V.Repaint = true;
  return true;
}

void CloseVideo() {
  if (V.Prescaled) SDL_DestroyTexture(V.Prescaled);
  if (V.ScreenTexture) SDL_DestroyTexture(V.ScreenTexture);
  if (V.Renderer) SDL_DestroyRenderer(V.Renderer);
  if (V.Window) SDL_DestroyWindow(V.Window);
  V.Prescaled = V.ScreenTexture = nullptr;
  V.PrescaledW = V.PrescaledH = 0;
  V.Renderer = nullptr;
  V.Window = nullptr;
  V.ScalerReady = false;
  V.Mode = ViewMode::Monitor43;
  V.FullscreenCheckAt = 0;
  V.OwnFullscreen = false;
}

// X11 takes a title through the character type of the locale, and under the C locale the
// program runs in, a title with an en dash or an umlaut would never reach the window manager's
// UTF-8 name; the title alone is set in a UTF-8 one.
void SetTitle(const char* utf8) {
  if (!V.Window) return;
  std::string before = setlocale(LC_CTYPE, nullptr);
  bool utf8Locale = setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  SDL_SetWindowTitle(V.Window, utf8);
  if (utf8Locale) setlocale(LC_CTYPE, before.c_str());
}

// --- Fullscreen ---

// The host's own fullscreen: the window without a border over the whole display, as a bare
// X server grants every size and place asked for.
static void CoverDisplay() {
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(V.Window), 0), &bounds) != 0) return;
  SDL_SetWindowFullscreen(V.Window, 0);
  SDL_SetWindowBordered(V.Window, SDL_FALSE);
  SDL_SetWindowPosition(V.Window, bounds.x, bounds.y);
  SDL_SetWindowSize(V.Window, bounds.w, bounds.h);
  V.OwnFullscreen = true;
}

static void LeaveOwnFullscreen() {
  SDL_SetWindowBordered(V.Window, SDL_TRUE);
  SDL_SetWindowSize(V.Window, V.Windowed.w, V.Windowed.h);
  SDL_SetWindowPosition(V.Window, V.Windowed.x, V.Windowed.y);
  V.OwnFullscreen = false;
}

// SDL lays the view out for the display's size as soon as it asks for fullscreen; where the
// window did not become that size, the view would be cut off and pointer positions mapped
// wrong for good. The host then makes the window that size itself.
static void FollowFullscreenRequest() {
  if (!V.FullscreenCheckAt || !SDL_TICKS_PASSED(SDL_GetTicks(), V.FullscreenCheckAt)) return;
  V.FullscreenCheckAt = 0;
  int w, h, realW, realH;
  SDL_GetWindowSize(V.Window, &w, &h);
  if (!(SDL_GetWindowFlags(V.Window) & SDL_WINDOW_FULLSCREEN_DESKTOP) || !RealWindowSize(V.Window, realW, realH) ||
      (realW == w && realH == h))
    return;
  CoverDisplay();
  V.Repaint = true;
}

void ToggleFullscreen() {
  V.Repaint = true;
  if (V.OwnFullscreen) return LeaveOwnFullscreen();
  bool full = SDL_GetWindowFlags(V.Window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (!full) {
    SDL_GetWindowPosition(V.Window, &V.Windowed.x, &V.Windowed.y);
    SDL_GetWindowSize(V.Window, &V.Windowed.w, &V.Windowed.h);
  }
  SDL_SetWindowFullscreen(V.Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  V.FullscreenCheckAt = full ? 0 : std::max<uint32_t>(SDL_GetTicks() + FullscreenAnswerMs, 1);
}

void ToggleViewMode() {
  V.Mode = V.Mode == ViewMode::Monitor43 ? ViewMode::SquarePixels : ViewMode::Monitor43;
  V.Repaint = true;
}

void ResizeWindow(int w, int h) { SDL_SetWindowSize(V.Window, w, h); }

bool ReadWindowPixels(std::vector<uint32_t>& rgb, int& w, int& h) {
  OutputSize(w, h);
  rgb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  if (V.Way == Path::Renderer) {
    Render();  // the frame on show, drawn again into the back buffer that is read
    return SDL_RenderReadPixels(V.Renderer, nullptr, SDL_PIXELFORMAT_RGB888, rgb.data(), w * 4) == 0;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(V.Window);
  if (!surface) return false;
  return SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch, SDL_PIXELFORMAT_RGB888,
                           rgb.data(), w * 4) == 0;
}

void WindowToScreen(int wx, int wy, int& sx, int& sy) {
  int winW, winH, outW, outH;
  SDL_GetWindowSize(V.Window, &winW, &winH);
  OutputSize(outW, outH);
  WindowPointToScreen(wx, wy, winW, winH, outW, outH, V.Mode, sx, sy);
}

}  // namespace pc::sdl
