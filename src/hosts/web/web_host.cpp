// Time is performance.now(); a wait resolves a promise by timer, or at the next input event
// for an idle wait. The frame is looked at when a retrace starts and when the program goes to
// wait, and handed to the page at most once a retrace when it changed. Shift+F11 (display mode)
// and F12 (screenshot) arrive as host events; fullscreen is the page's own, since only its key
// handler may ask for it.
#include "hosts/web/web_host.h"

#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "hosts/keymap.h"
#include "pc/mouse_driver.h"
#include "hosts/pointer_arrow.h"
#include "pc/vga.h"
#include "hosts/view_rect.h"
#include "hosts/web/web_keys.h"

// --- The page's side (web/page.js) ---

// clang-format off
EM_ASYNC_JS(void, ansimal_mount, (), { await AnsimalPage.mount(FS, IDBFS); });
EM_ASYNC_JS(void, ansimal_sync_files, (), { await AnsimalPage.syncC(); });
EM_ASYNC_JS(int, ansimal_wait, (double ms, int untilInput), {
  return await AnsimalPage.wait(ms, untilInput);
});
// The next event: its type (0 for none), up to four numbers and a text.
EM_JS(int, ansimal_take_event, (int* ints, char* text, int textCap), {
  var e = AnsimalPage.takeEvent();
  if (!e) return 0;
  var n = e.ints || [];
  for (var i = 0; i < 4; i++) HEAP32[(ints >> 2) + i] = n[i] | 0;
  stringToUTF8(e.text || "", text, textCap);
  return e.type;
});
// The canvas: CSS pixels wide and high, then output pixels.
EM_JS(void, ansimal_view_size, (int* sizes), {
  var v = AnsimalPage.viewSize();
  for (var i = 0; i < 4; i++) HEAP32[(sizes >> 2) + i] = v[i] | 0;
});
EM_JS(void, ansimal_present, (const uint8_t* rgba, int x, int y, int w, int h, int px, int py, int smooth), {
  AnsimalPage.present(HEAPU8.subarray(rgba, rgba + 640 * 350 * 4), x, y, w, h, px, py, smooth);
});
EM_JS(void, ansimal_screenshot, (const uint8_t* rgba), {
  AnsimalPage.screenshot(HEAPU8.slice(rgba, rgba + 640 * 350 * 4));
});
EM_JS(void, ansimal_tone, (int hz), { AnsimalPage.tone(hz); });
EM_JS(void, ansimal_state, (const char* folder, int unsaved), {
  AnsimalPage.programState(UTF8ToString(folder), unsaved);
});
EM_JS(void, ansimal_ended, (), { AnsimalPage.ended(); });
EM_JS(void, ansimal_flag_events, (int* flag), { AnsimalPage.flagEventsAt(flag); });
EM_JS(void, ansimal_title, (const char* utf8), { document.title = UTF8ToString(utf8); });
EM_JS(void, ansimal_set_clipboard, (const char* utf8), { AnsimalPage.setClipboard(UTF8ToString(utf8)); });
// The page's clipboard text into buf when it fits; its length in UTF-8 bytes either way.
EM_JS(int, ansimal_clipboard, (char* buf, int cap), {
  var text = AnsimalPage.clipboard();
  var n = lengthBytesUTF8(text);
  if (n < cap) stringToUTF8(text, buf, cap);
  return n;
});
// The room's next report: its kind, and its text copied when it fits; its length either way, or
// -1 when none waits. A report is taken off when it fitted.
EM_JS(int, ansimal_net_take, (int* kind, char* buf, int cap), {
  var head = AnsimalPage.netPeek();
  if (!head) return -1;
  HEAP32[kind >> 2] = head.kind;
  var n = lengthBytesUTF8(head.text);
  if (n < cap) stringToUTF8(AnsimalPage.netTake().text, buf, cap);
  return n;
});
EM_JS(void, ansimal_net_send, (const char* text), { AnsimalPage.netSend(UTF8ToString(text)); });
EM_JS(void, ansimal_net_leave, (), { AnsimalPage.netLeave(); });
// The room asked for in the page's address (#join=...&key=...): 1 with its name and key.
EM_JS(int, ansimal_join_asked, (char* name, int nameCap, char* key, int keyCap), {
  var asked = AnsimalPage.joinAsked();
  if (!asked) return 0;
  stringToUTF8(asked[0], name, nameCap);
  stringToUTF8(asked[1], key, keyCap);
  return 1;
});
// clang-format on

namespace pc::web {

namespace {
constexpr int TextCap = 512;                   // bytes of an event's text, with the final 0
constexpr const char* CFolder = "/c";          // C: in the page's file system (IndexedDB)

enum EventType {
  NoEvent, KeyDown, KeyUp, PointerMove, Button, ViewModeKey, ScreenshotKey, ModsChanged, FileDropped, Wheel,
  TextTyped,
  RoomReport,
};

// What the page shows besides the framebuffer; equal frames look the same.
struct Look {
  uint32_t colours[ScreenColours];
  bool pointerVisible;
  int pointerX, pointerY;
  int viewW, viewH;  // output pixels of the canvas
  ViewMode mode;
  bool operator==(const Look&) const = default;
};

// The page host's state, all of it in one record.
struct WebState {
  bool Running = false;        // between StartWebHost and StopWebHost
  double EpochMs = 0;          // performance.now() at host time 0
  uint64_t LastLook = 0;       // retraces started at the last look at the frame
  uint64_t LastPresent = 0;    // retraces started at the last present
  ViewMode Mode = ViewMode::Monitor43;  // switched by Shift+F11
  Look Shown{};                // what the page shows besides the framebuffer
  uint8_t ShownVram[ScreenHeight][ScreenWidth]{};  // the framebuffer the frame on show came from
  uint64_t ShownWrites = ~uint64_t{0};  // VramWrites when ShownVram was last compared
  uint32_t Rgba[ScreenHeight * ScreenWidth]{};  // the frame handed to the page, bytes R, G, B, A
  int CssW = 1, CssH = 1;      // the canvas in CSS pixels, for pointer positions
  std::string StateFolder;     // last folder and unsaved flag told to the page
  int StateUnsaved = -1;
  bool (*UnsavedQuery)() = nullptr;  // the program's answer to "unsaved changes?"
  int EventsWaiting = 0;       // set by the page when it queues an event
};
WebState W;  // the one instance
}  // namespace

static uint64_t HostNow() {
  double ms = emscripten_get_now() - W.EpochMs;
  return ms <= 0 ? 0 : static_cast<uint64_t>(ms * 1000);
}

static uint64_t RetracesAt(uint64_t micros) { return micros * RetraceHz / 1000000 + 1; }

// In memory the bytes R, G, B, A of 0xAABBGGRR: little-endian, as ImageData wants them.
static uint32_t PagePixel(uint32_t rgb) {
  return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

static void ComposeFrame(bool withPointer) {
  uint32_t colours[ScreenColours];
  for (int c = 0; c < ScreenColours; c++) colours[c] = PagePixel(W.Shown.colours[c]);
  for (int y = 0; y < ScreenHeight; y++)
    for (int x = 0; x < ScreenWidth; x++) W.Rgba[y * ScreenWidth + x] = colours[W.ShownVram[y][x] & 0x0F];
  if (withPointer && W.Shown.pointerVisible)
    ForEachArrowPixel(W.Shown.pointerX, W.Shown.pointerY, [](int x, int y, bool outline) {
      W.Rgba[y * ScreenWidth + x] = PagePixel(outline ? 0x000000 : 0xFFFFFF);
    });
}

static Look CurrentLook() {
  int sizes[4];
  ansimal_view_size(sizes);
  W.CssW = std::max(sizes[0], 1);
  W.CssH = std::max(sizes[1], 1);
  Look l{};
  for (int c = 0; c < ScreenColours; c++) l.colours[c] = ScreenColourRgb(static_cast<uint8_t>(c));
  l.pointerVisible = PointerVisible();
  l.pointerX = l.pointerVisible ? PointerX() : 0;
  l.pointerY = l.pointerVisible ? PointerY() : 0;
  l.viewW = std::max(sizes[2], 1);
  l.viewH = std::max(sizes[3], 1);
  l.mode = W.Mode;
  return l;
}

// The page learns the current folder (uploads go there) and whether leaving would lose work.
static void TellState() {
  std::string folder;
  int error;
  if (!DosHostPath(DosCurrentDir(), folder, error)) folder = CFolder;
  int unsaved = W.UnsavedQuery && W.UnsavedQuery() ? 1 : 0;
  if (folder != W.StateFolder || unsaved != W.StateUnsaved) {
    W.StateFolder = folder;
    W.StateUnsaved = unsaved;
    ansimal_state(folder.c_str(), unsaved);
  }
}

static void LookAtFrame(uint64_t now) {
  uint64_t retraces = RetracesAt(now);
  W.LastLook = retraces;
  if (retraces == W.LastPresent) return;  // at most one present a retrace
  TellState();
  Look look = CurrentLook();
  bool drawn = VramWrites != W.ShownWrites;
  W.ShownWrites = VramWrites;
  if (look == W.Shown && (!drawn || std::memcmp(Vram, W.ShownVram, sizeof W.ShownVram) == 0)) return;
  W.Shown = look;
  std::memcpy(W.ShownVram, Vram, sizeof W.ShownVram);
  ComposeFrame(true);
  ViewLayout layout = LayoutView(look.viewW, look.viewH, W.Mode);
  ansimal_present(reinterpret_cast<const uint8_t*>(W.Rgba), layout.dest.x, layout.dest.y, layout.dest.w,
                  layout.dest.h, layout.prescaleX, layout.prescaleY, W.Mode == ViewMode::Monitor43);
  W.LastPresent = retraces;
}

// The exact screen, without the pointer; the page encodes and downloads it.
static void Screenshot() {
  ComposeFrame(false);
  ansimal_screenshot(reinterpret_cast<const uint8_t*>(W.Rgba));
  ComposeFrame(true);
}

// --- Events ---

static HostMods ModsOf(int bits) {
  HostMods m;
  m.leftShift = bits & 1;
  m.rightShift = bits & 2;
  m.leftCtrl = bits & 4;
  m.rightCtrl = bits & 8;
  m.leftAlt = bits & 16;
  m.rightAlt = bits & 32;
  m.numLock = bits & 64;
  m.capsLock = bits & 128;
  m.scrollLock = bits & 256;
  return m;
}

static void PointerTo(int cssX, int cssY) {
  int sx, sy;
  WindowPointToScreen(cssX, cssY, W.CssW, W.CssH, W.Shown.viewW, W.Shown.viewH, W.Mode, sx, sy);
  HostPointerTo(sx, sy);
}

// A key event's text is "code\tkey".
static void KeyEvent(const int* ints, const char* text) {
  KeymapMods(ModsOf(ints[1]));
  std::string both = text;
  size_t tab = both.find('\t');
  std::string code = both.substr(0, tab);
  std::string key = tab == std::string::npos ? "" : both.substr(tab + 1);
  WebKeyDown(code, key, ints[0] != 0);
}

// What the page's WebSocket reported, handed on as the desktop's connection hands it.
static void TakeRoomReports() {
  std::string text(TextCap, '\0');
  int kind = 0;
  for (int n; (n = ansimal_net_take(&kind, text.data(), static_cast<int>(text.size()))) >= 0;) {
    if (static_cast<size_t>(n) >= text.size()) {
      text.assign(static_cast<size_t>(n) + 1, '\0');
      continue;
    }
    HostNetEvent(static_cast<NetEventKind>(kind), std::string(text.data(), static_cast<size_t>(n)));
  }
}

static void HostNetSend(const std::string& text) { ansimal_net_send(text.c_str()); }

static void Handle(int type, const int* ints, const char* text) {
  switch (type) {
    case KeyDown:
      KeyEvent(ints, text);
      break;
    case KeyUp:
    case ModsChanged:
      KeymapMods(ModsOf(ints[1]));
      break;
    case PointerMove:
      PointerTo(ints[0], ints[1]);
      break;
    case Button:
      PointerTo(ints[0], ints[1]);
      HostButton(ints[2], ints[3] != 0);
      break;
    case ViewModeKey:
      W.Mode = W.Mode == ViewMode::Monitor43 ? ViewMode::SquarePixels : ViewMode::Monitor43;
      break;
    case ScreenshotKey:
      Screenshot();
      break;
    case Wheel:  // notches toward the user
      HostWheel(ints[0]);
      break;
    case FileDropped:  // already in C:, opened as a file dropped onto a window is
      HostFileDropped(text);
      break;
    case TextTyped:  // an input method's, a dead key's or a paste's, typed as keys type theirs
      KeymapText(text);
      KeymapEndOfEvents();
      break;
    case RoomReport:
      TakeRoomReports();
      break;
    default:
      break;
  }
}

// The events the page queued, if it flagged any; true when anything came.
static bool DrainEvents() {
  if (!W.EventsWaiting) return false;
  W.EventsWaiting = 0;
  int ints[4];
  char text[TextCap];
  bool any = false;
  while (int type = ansimal_take_event(ints, text, TextCap)) {
    Handle(type, ints, text);
    any = true;
  }
  return any;
}

// Gives the browser its turn for the time (rounded up to its milliseconds) or, untilInput,
// until an event arrives; true when one did.
static bool WaitPage(uint64_t micros, bool untilInput) {
  double ms = static_cast<double>((micros + 999) / 1000);
  return ansimal_wait(ms, untilInput ? 1 : 0) != 0;
}

// --- The host ---

static void HostAdvanceTo(uint64_t target) {
  uint64_t now = HostNow();
  LookAtFrame(now);
  while (now < target) {
    WaitPage(std::min(target, RetraceStart(RetracesAt(now))) - now, false);
    DrainEvents();
    now = HostNow();
    if (now < target && RetracesAt(now) != W.LastLook) LookAtFrame(now);
  }
}

static void HostIdle(uint64_t target) {
  uint64_t now = HostNow();
  LookAtFrame(now);
  while (now < target) {
    WaitPage(target - now, true);
    if (DrainEvents()) break;
    now = HostNow();
  }
}

// The page's events can only come while the program waits, and a frame can only be seen after
// that; so a poll takes what the page flagged and nothing more. The program polls some hundred
// times before it idles, and each look at the clock would be a call out to the browser.
static void HostPump() { DrainEvents(); }

static void HostTone(int hz) {
  if (W.Running) ansimal_tone(hz > 0 ? hz : 0);
}

static void HostTitle(const char* utf8) { ansimal_title(utf8); }

static void HostSetClipboard(const std::string& utf8) { ansimal_set_clipboard(utf8.c_str()); }

static ClipboardRead HostGetClipboard() {
  std::string text(ansimal_clipboard(nullptr, 0) + 1, '\0');
  int n = ansimal_clipboard(text.data(), static_cast<int>(text.size()));
  text.resize(std::min<size_t>(static_cast<size_t>(n), text.size() - 1));
  bool cut = text.size() > ClipboardMostBytes;
  if (cut) text.resize(ClipboardMostBytes);
  return {text, cut, false};
}

void StartWebHost() {
  ansimal_mount();
  chdir(CFolder);
  W.EpochMs = emscripten_get_now();
  W.LastLook = W.LastPresent = 0;
  W.Shown = Look{};
  W.StateFolder.clear();
  W.StateUnsaved = -1;
  W.Running = true;
  Host host{HostNow, HostAdvanceTo, HostPump, HostTone, HostIdle};
  host.Title = HostTitle;
  host.SetClipboard = HostSetClipboard;
  host.GetClipboard = HostGetClipboard;
  host.SyncFiles = ansimal_sync_files;
  host.NetSend = HostNetSend;
  host.NetLeave = ansimal_net_leave;
  InstallHost(host);
  ansimal_flag_events(&W.EventsWaiting);
  W.EventsWaiting = 1;  // whatever the page queued before it knew the flag
  ResetMachine();
  DosMapDrive('C', CFolder);
  KeymapReset();
  DrainEvents();
}

void SetUnsavedQuery(bool (*unsaved)()) { W.UnsavedQuery = unsaved; }

bool JoinAsked(std::string& room, std::string& key) {
  char name[128] = {}, secret[256] = {};
  if (!ansimal_join_asked(name, sizeof name, secret, sizeof secret)) return false;
  room = name;
  key = secret;
  return true;
}

void StopWebHost() {
  if (!W.Running) return;
  ansimal_tone(0);
  W.Running = false;
  ansimal_ended();
}

}  // namespace pc::web
