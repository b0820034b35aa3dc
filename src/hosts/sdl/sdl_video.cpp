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
#include "hosts/sdl/sdl_stats.h"
#include "hosts/view_rect.h"
#include "pc/vga.h"

namespace pc::sdl {

namespace {
constexpr char WindowTitle[] = "ansimal";
constexpr int DecorationAllowance = 64;  // pixels of title bar and panels kept free on the desktop

constexpr uint32_t Black = 0x000000, White = 0xFFFFFF;

// A frame as shown: colour indices of every pixel (screen colours, pointer) and their colours.
struct Frame {
  uint32_t colours[FrameColours];           // 0xRRGGBB of each index
  uint8_t pixels[ScreenHeight][ScreenWidth];  // frame colour indices
};

enum class Path { Surface, Renderer };

SDL_Window* Window = nullptr;
Path Way = Path::Surface;                 // how frames reach the window
// Surface path: the layout the scaler was set up for; a change of any redraws everything.
int SurfaceW = 0, SurfaceH = 0;
ViewMode ScaledMode = ViewMode::Monitor43;
bool ScalerReady = false;
// Renderer path:
SDL_Renderer* Renderer = nullptr;
SDL_Texture* ScreenTexture = nullptr;     // 640x350, the frame with the pointer
SDL_Texture* Prescaled = nullptr;         // the whole-factor step of the 4:3 mode
int PrescaledW = 0, PrescaledH = 0;       // its size in pixels
bool TargetsWork = false;                 // the renderer can draw into textures
ViewMode Mode = ViewMode::Monitor43;
bool Repaint = true;                      // the window must be drawn even if the frame is the same
Frame Shown;                              // the frame on show
Frame Next;                               // the frame being composed
// What the frame on show was composed from, so that an unchanged screen costs one compare.
struct Sources {
  uint32_t colours[ScreenColours];          // 0xRRGGBB of each screen colour
  bool pointerVisible;
  int pointerX, pointerY;                   // screen pixels, 0 while hidden
  bool operator==(const Sources&) const = default;
};
Sources ShownSources{};
uint8_t ShownVram[ScreenHeight][ScreenWidth];  // the framebuffer the frame on show came from
uint64_t ShownWrites = ~uint64_t{0};           // VramWrites when ShownVram was last compared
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
  if (SDL_LockTexture(ScreenTexture, nullptr, &raw, &pitch) != 0) return;
  uint32_t argb[FrameColours];
  for (int c = 0; c < FrameColours; c++) argb[c] = 0xFF000000 | Shown.colours[c];
  for (int y = 0; y < ScreenHeight; y++) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(raw) + y * pitch);
    for (int x = 0; x < ScreenWidth; x++) row[x] = argb[Shown.pixels[y][x]];
  }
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
}

// --- The surface path ---

// The first and last changed screen row from the one at `from` on: a run of changed rows, so
// that the window gets few rectangles; false when no row from there on changed.
static bool NextChangedRows(int from, int& first, int& last) {
  first = from;
  while (first < ScreenHeight && std::memcmp(Next.pixels[first], Shown.pixels[first], ScreenWidth) == 0) first++;
  if (first == ScreenHeight) return false;
  last = first;
  while (last + 1 < ScreenHeight && std::memcmp(Next.pixels[last + 1], Shown.pixels[last + 1], ScreenWidth) != 0)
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
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (!surface || surface->format->BytesPerPixel != 4) return false;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  uint32_t* out = static_cast<uint32_t*>(surface->pixels);
  int pitch = surface->pitch / 4;
  bool relayout = repaint || !ScalerReady || surface->w != SurfaceW || surface->h != SurfaceH || Mode != ScaledMode ||
                  std::memcmp(Next.colours, Shown.colours, sizeof Next.colours) != 0;
  constexpr int MaxRects = 32;  // more runs than this: the rest goes as one
  SDL_Rect rects[MaxRects];
  int count = 0;
  if (relayout) {
    ScalerSetup(surface->w, surface->h, Mode, Next.colours, FormatOf(surface->format));
    SurfaceW = surface->w;
    SurfaceH = surface->h;
    ScaledMode = Mode;
    ScalerReady = true;
    FillBorders(out, pitch);
    ScaleRows(Next.pixels, out, pitch, {0, surface->h - 1});
  } else {
    int first, last;
    for (int from = 0; NextChangedRows(from, first, last); from = last + 1) {
      if (count == MaxRects) last = ScreenHeight - 1;
      OutputRows rows = OutputRowsShowing(first, last);
      if (rows.first > rows.last) continue;  // rows a small window leaves out
      ScaleRows(Next.pixels, out, pitch, rows);
      ViewRect d = ScalerDest();
      if (count < MaxRects)
        rects[count++] = {d.x, rows.first, d.w, rows.last - rows.first + 1};
      else
        rects[MaxRects - 1] = {d.x, rects[MaxRects - 1].y, d.w, rows.last - rects[MaxRects - 1].y + 1};
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (relayout) return SDL_UpdateWindowSurface(Window) == 0;
  return count == 0 || SDL_UpdateWindowSurfaceRects(Window, rects, count) == 0;
}

static Sources CurrentSources() {
  Sources s{};
  for (int c = 0; c < ScreenColours; c++) s.colours[c] = ScreenColourRgb(static_cast<uint8_t>(c));
  s.pointerVisible = PointerVisible();
  s.pointerX = s.pointerVisible ? PointerX() : 0;
  s.pointerY = s.pointerVisible ? PointerY() : 0;
  return s;
}

bool ShowFrameIfChanged() {
  if (!Window) return false;
  Sources now = CurrentSources();
  bool drawn = VramWrites != ShownWrites;
  ShownWrites = VramWrites;
  if (!Repaint && now == ShownSources && (!drawn || std::memcmp(Vram, ShownVram, sizeof ShownVram) == 0)) return false;
  ShownSources = now;
  std::memcpy(ShownVram, Vram, sizeof ShownVram);
  ComposeFrame(Next);
  bool same = std::memcmp(&Next, &Shown, sizeof Next) == 0;
  if (same && !Repaint) return false;
  if (Way == Path::Surface) {
    bool sent = PresentToSurface(Repaint);
    Shown = Next;
    Repaint = !sent;  // all again next time, the window may show anything now
    return sent;
  } else {
    if (!same) {
      Shown = Next;
      UploadFrame();
    }
    Render();
    SDL_RenderPresent(Renderer);
  }
  Repaint = false;
  return true;
}

void RepaintNeeded() { Repaint = true; }

// The output's size in pixels.
static void OutputSize(int& w, int& h) {
  if (Way == Path::Renderer) {
    SDL_GetRendererOutputSize(Renderer, &w, &h);
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  w = surface ? surface->w : 1;
  h = surface ? surface->h : 1;
}

std::string RendererDescription() {
  if (!Window) return "";
  int w, h;
  OutputSize(w, h);
  SDL_RendererInfo info;
  std::string name = Way == Path::Surface ? "surface"
                     : SDL_GetRendererInfo(Renderer, &info) == 0 ? info.name : "renderer";
  return name + " " + std::to_string(w) + "x" + std::to_string(h);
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

// The surface unless asked otherwise, or unless the window has more pixels than points: there
// only a renderer draws at the output's full resolution.
static Path ChoosePath() {
  const char* asked = SDL_getenv("ANSIMAL_VIDEO");
  if (asked && std::strcmp(asked, "renderer") == 0) return Path::Renderer;
  if (asked && std::strcmp(asked, "surface") == 0) return Path::Surface;
  int w, h, pw, ph;
  SDL_GetWindowSize(Window, &w, &h);
  SDL_GetWindowSizeInPixels(Window, &pw, &ph);
  return pw > w || ph > h ? Path::Renderer : Path::Surface;
}

static bool OpenRenderer() {
  Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_TARGETTEXTURE);
  if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, 0);
  if (!Renderer) Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
  if (Renderer)
    ScreenTexture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight);
  if (!ScreenTexture) return false;
  TargetsWork = SDL_RenderTargetSupported(Renderer);
  UploadFrame();
  return true;
}

// SDL would back the surface with a renderer of its own where it finds one (here that is
// Mesa's software OpenGL: a dozen threads); the plain one is what this path is for.
static bool SurfaceWorks() {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  return surface && surface->format->BytesPerPixel == 4;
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
  Shown = Frame{};
  ShownSources = Sources{};
  std::memset(ShownVram, 0, sizeof ShownVram);
  ShownWrites = ~uint64_t{0};
  Way = ChoosePath();
  bool ready = Way == Path::Surface && SurfaceWorks();
  if (!ready) {
    Way = Path::Renderer;
    ready = OpenRenderer();
  }
  if (!ready) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    CloseVideo();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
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
  ScalerReady = false;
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

void ResizeWindow(int w, int h) { SDL_SetWindowSize(Window, w, h); }

bool ReadWindowPixels(std::vector<uint32_t>& rgb, int& w, int& h) {
  OutputSize(w, h);
  rgb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  if (Way == Path::Renderer) {
    Render();  // the frame on show, drawn again into the back buffer that is read
    return SDL_RenderReadPixels(Renderer, nullptr, SDL_PIXELFORMAT_RGB888, rgb.data(), w * 4) == 0;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (!surface) return false;
  return SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch, SDL_PIXELFORMAT_RGB888,
                           rgb.data(), w * 4) == 0;
}

void WindowToScreen(int wx, int wy, int& sx, int& sy) {
  int winW, winH, outW, outH;
  SDL_GetWindowSize(Window, &winW, &winH);
  OutputSize(outW, outH);
  WindowPointToScreen(wx, wy, winW, winH, outW, outH, Mode, sx, sy);
}

}  // namespace pc::sdl
