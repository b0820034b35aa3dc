// The window host: real time; waits sleep in SDL's event wait, handling input as it comes; the
// frame is looked at when a retrace starts and when the program goes to wait (its drawing is
// done then), and presented when it changed: once a retrace, and at once when the program goes
// to wait after input. Fullscreen, the display mode and screenshots are the host's keys and
// never reach the program.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "pc/clock.h"
#include "pc/host.h"
#include "hosts/keymap.h"
#include "pc/mouse_driver.h"
#include "hosts/png.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_clipboard.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/sdl_state.h"
#include "hosts/sdl/sdl_stats.h"
#include "hosts/sdl/sdl_video.h"
#include "hosts/sdl/sdl_x11.h"
#include "pc/vga.h"

namespace pc {

namespace {
constexpr uint64_t PollIntervalMicros = 1000;  // Pump looks at SDL's queue at most this often
constexpr int ScreenshotSlots = 1000;          // ansimal-000.png .. ansimal-999.png
constexpr uint64_t RetracePeriodMicros = 1000000 / RetraceHz;

sdl::HostState& H = sdl::State().host;  // the window host's record, its own part
void (*DisplayLostWork)() = nullptr;     // the program's last work when the display is gone
}  // namespace

void OnDisplayLost(void (*last)()) { DisplayLostWork = last; }

// No X call may follow the loss, so neither SDL's clean-up at exit: the program's last work,
// one line, and out.
static void DisplayGone() {
  if (DisplayLostWork) DisplayLostWork();
  static const char line[] = "ansimal: the X server went away; unsaved work is in the recovery copy\n";
  ssize_t n = write(STDERR_FILENO, line, sizeof line - 1);
  (void)n;
  _exit(1);
}

static uint64_t HostNow() {
  auto since = std::chrono::steady_clock::now() - H.Epoch;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

// Retraces started by a moment, counted as the clock counts them.
static uint64_t RetracesAt(uint64_t micros) { return micros * RetraceHz / 1000000 + 1; }

// The system's monotonic clock, which another process can read too, unlike host time.
static uint64_t MonotonicMicros() {
  auto t = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(t).count());
}

static void LogPresent() {
  std::fprintf(H.FrameLog, "%llu %llu %016llx\n", static_cast<unsigned long long>(MonotonicMicros()),
               static_cast<unsigned long long>(H.PresentDoneMicros - H.PresentStartMicros),
               static_cast<unsigned long long>(VramFingerprint()));
  std::fflush(H.FrameLog);  // read while the program runs
}

// At most one present a retrace, except when the program goes to wait within a retrace of
// input: what it drew for a key goes on screen at once, even when a present was made in this
// retrace already (a second key of a burst is read at the next retrace start, just after the
// look made there).
static void LookAtFrame(uint64_t now, bool programWaits = false) {
  uint64_t retraces = RetracesAt(now);
  H.LastLook = retraces;
  bool afterInput = programWaits && H.LastInputMicros && now - H.LastInputMicros < RetracePeriodMicros;
  if (retraces == H.LastPresent && !afterInput) return;
  if (!sdl::ShowFrameIfChanged()) return;
  H.PresentStartMicros = now;
  H.LastPresent = retraces;
  H.Presents++;
  H.PresentDoneMicros = HostNow();
  if (H.FrameLog) LogPresent();
}

// --- Host keys ---

static void SaveScreenshot() {
  for (int n = 0; n < ScreenshotSlots; n++) {
    char name[32];
    std::snprintf(name, sizeof name, "/ansimal-%03d.png", n);
    std::string path = H.StartDir + name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) continue;
    if (!WriteScreenPng(path)) std::fprintf(stderr, "ansimal: cannot write %s\n", path.c_str());
    return;
  }
  std::fprintf(stderr, "ansimal: no free screenshot name left in %s\n", H.StartDir.c_str());
}

// F11 fullscreen, Shift+F11 display mode, Alt+Enter fullscreen, F12 screenshot.
static bool HostKeyDown(const SDL_KeyboardEvent& k) {
  Uint16 mod = k.keysym.mod;
  bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;
  switch (k.keysym.scancode) {
    case SDL_SCANCODE_F11:
      if (ctrl || alt) return false;
      if (!k.repeat) shift ? sdl::ToggleViewMode() : sdl::ToggleFullscreen();
      return true;
    case SDL_SCANCODE_F12:
      if (ctrl || alt || shift) return false;
      if (!k.repeat) SaveScreenshot();
      return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (!alt) return false;
      if (!k.repeat) sdl::ToggleFullscreen();
      return true;
    default:
      return false;
  }
}

// --- Events ---

static void PointerTo(int wx, int wy) {
  int sx, sy;
  sdl::WindowToScreen(wx, wy, sx, sy);
  HostPointerTo(sx, sy);
}

static void Button(const SDL_MouseButtonEvent& b) {
  PointerTo(b.x, b.y);
  int button = b.button == SDL_BUTTON_LEFT ? 0 : b.button == SDL_BUTTON_RIGHT ? 1
               : b.button == SDL_BUTTON_MIDDLE ? 2 : -1;
  if (button >= 0) HostButton(button, b.state == SDL_PRESSED);
}

static void WindowEvent(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      KeymapMods(sdl::HostModsOf(static_cast<Uint16>(SDL_GetModState())));
      break;
    case SDL_WINDOWEVENT_CLOSE:
      CloseRequested = true;
      break;
    default:  // shown, exposed, resized, restored...: draw the window again
      sdl::RepaintNeeded();
      break;
  }
}

// Keys, text and buttons are what the program answers by drawing; pointer motion shows at the
// next retrace.
static bool IsInput(Uint32 type) {
  return type == SDL_KEYDOWN || type == SDL_TEXTINPUT || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
         type == SDL_MOUSEWHEEL;
}

static void Handle(const SDL_Event& e) {
  if (IsInput(e.type)) H.LastInputMicros = HostNow();
  switch (e.type) {
    case SDL_QUIT:
      CloseRequested = true;
      break;
    case SDL_WINDOWEVENT:
      WindowEvent(e.window);
      break;
    case SDL_KEYDOWN:
      KeymapMods(sdl::HostModsOf(e.key.keysym.mod));
      if (!HostKeyDown(e.key))
        KeymapKeyDown(sdl::HostKeyOf(e.key.keysym.scancode), sdl::LabelOf(e.key.keysym.sym),
                      e.key.repeat != 0);
      break;
    case SDL_KEYUP:
      KeymapMods(sdl::HostModsOf(e.key.keysym.mod));
      break;
    case SDL_TEXTINPUT:
      KeymapText(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      PointerTo(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      Button(e.button);
      break;
    case SDL_MOUSEWHEEL:  // SDL counts away from the user; the driver toward
      HostWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y);
      break;
    case SDL_DROPFILE:
      HostFileDropped(e.drop.file);
      SDL_free(e.drop.file);
      break;
    case SDL_DROPTEXT:  // text dragged onto the window is not taken
      SDL_free(e.drop.file);
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      sdl::RepaintNeeded();
      break;
    default:
      break;
  }
}

static void DrainEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
  KeymapEndOfEvents();  // a key press and its text arrive together, so the pair is complete now
}

// Sleeps until an event comes or the time is up (rounded up to SDL's milliseconds).
// True when an event arrived.
static bool WaitEvents(uint64_t micros) {
  int ms = static_cast<int>(std::min<uint64_t>((micros + 999) / 1000, INT_MAX));
  SDL_Event e;
  if (!SDL_WaitEventTimeout(&e, ms)) return false;
  Handle(e);
  DrainEvents();
  return true;
}

// --- The host ---

static void HostAdvanceTo(uint64_t target) {
  if (!H.Running) {
    std::this_thread::sleep_until(H.Epoch + std::chrono::microseconds(target));
    return;
  }
  uint64_t now = HostNow();
  LookAtFrame(now, true);
  while (now < target) {
    WaitEvents(std::min(target, RetraceStart(RetracesAt(now))) - now);
    now = HostNow();
    // At the target the program runs on and its next wait or poll looks at the frame, so an
    // idle program costs one look a retrace, not two.
    if (now < target && RetracesAt(now) != H.LastLook) LookAtFrame(now);
  }
  H.LastPoll = now;
}

// The frame is shown first, then the wait ends at the target or with the first event.
static void HostIdle(uint64_t target) {
  if (!H.Running) return HostAdvanceTo(target);
  uint64_t now = HostNow();
  LookAtFrame(now, true);
  while (now < target && !WaitEvents(target - now)) now = HostNow();
  H.LastPoll = HostNow();
}

static void HostPump() {
  if (!H.Running) return;
  uint64_t now = HostNow();
  if (now - H.LastPoll < PollIntervalMicros) return;
  H.LastPoll = now;
  DrainEvents();
  if (RetracesAt(now) != H.LastLook) LookAtFrame(now);
}

static void HostTone(int hz) {
  if (H.Running) sdl::Tone(hz);
}

static void HostSetClipboard(const std::string& utf8) {
  if (H.Running) SDL_SetClipboardText(utf8.c_str());
}

static ClipboardRead HostGetClipboard() {
  ClipboardRead read;
  if (!H.Running || sdl::ReadX11Clipboard(read)) return read;
  char* text = SDL_GetClipboardText();  // "" when empty or on failure, never null
  read.Text = text ? text : "";
  SDL_free(text);
  return read;
}

// SDL falls back to drivers that show nothing when no display can be reached; a window there
// would leave the user staring at nothing, so they count only when asked for by name.
static bool RealDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  std::string name = driver;
  if (name != "offscreen" && name != "dummy") return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return asked && name == asked;
}

// The display libraries SDL tries in turn write their own complaints to stderr (the Wayland
// one about XDG_RUNTIME_DIR, say); the editor says in one line of its own what went wrong.
static bool InitVideoQuietly() {
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
  bool ok = SDL_Init(SDL_INIT_VIDEO) == 0;
  std::fflush(stderr);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  return ok;
}

bool StartWindowHost(std::string& error) {
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");  // an editor, not a game
  // SDL would turn SIGINT and SIGTERM into a quit event, which asks the close button's question;
  // the program takes them itself and ends without one.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!InitVideoQuietly()) {
    error = std::string("no display: ") + SDL_GetError();
    return false;
  }
  if (!RealDisplay()) {
    SDL_Quit();
    error = "no display: neither X11 nor Wayland could be opened";
    return false;
  }
  if (!sdl::OpenVideo(error)) {
    SDL_Quit();
    return false;
  }
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) sdl::CatchXServerLoss(DisplayGone);
  char dir[PATH_MAX];
  H.StartDir = getcwd(dir, sizeof dir) ? dir : ".";
  H.Epoch = std::chrono::steady_clock::now();
  H.LastPoll = H.LastLook = H.LastPresent = H.Presents = H.PresentStartMicros = H.PresentDoneMicros = 0;
  H.LastInputMicros = 0;
  const char* log = std::getenv("ANSIMAL_FRAME_LOG");
  H.FrameLog = log && *log ? std::fopen(log, "w") : nullptr;
  H.Running = true;
  if (!H.StopsAtExit) H.StopsAtExit = std::atexit(StopWindowHost) == 0;
  InstallHost({HostNow, HostAdvanceTo, HostPump, HostTone, HostIdle, HostSetClipboard, HostGetClipboard,
               sdl::SetTitle});
  ResetMachine();
  KeymapReset();
  KeymapMods(sdl::HostModsOf(static_cast<Uint16>(SDL_GetModState())));
  SDL_StartTextInput();
  return true;
}

void WakeWindowHost() {
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
}

void StopWindowHost() {
  if (!H.Running) return;
  H.Running = false;
  if (H.FrameLog) std::fclose(H.FrameLog);
  H.FrameLog = nullptr;
  sdl::CloseAudio();
  sdl::CloseVideo();
  SDL_Quit();
}

namespace sdl {
SdlState& State() {
  static SdlState state;
  return state;
}

uint64_t FramesPresented() { return H.Presents; }
uint64_t LastPresentStartMicros() { return H.PresentStartMicros; }
uint64_t LastPresentMicros() { return H.PresentDoneMicros; }
}  // namespace sdl

}  // namespace pc
