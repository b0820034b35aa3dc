// Virtual time and the event script. Events are kept sorted by time and fire, in the order
// they were added, as soon as the clock reaches their time: the start of their retrace, or a
// moment after it.
#include "hosts/headless/headless.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pc/clock.h"
#include "pc/cp437.h"
#include "pc/host.h"
#include "pc/mouse_driver.h"

namespace pc::headless {

namespace {
struct Event {
  uint64_t micros;  // virtual time it fires at
  std::function<void()> fire;
};

// The headless host's state, all of it in one record.
struct HeadlessState {
  uint64_t Now = 0;             // virtual microseconds
  std::vector<Event> Script;    // pending events, sorted by time
  uint64_t ScriptCursor = 1;    // retrace the cursor-style calls schedule at
  uint64_t CursorOffset = 0;    // microseconds after that retrace's start
  uint64_t LastEvent = 0;       // retrace of the last scheduled event
  std::vector<ToneChange> ToneLog;  // every tone change since Start
  std::string ClipboardHeld;        // the desktop clipboard's text, UTF-8
  bool ClipboardMute = false;       // its owner never answers a paste
  std::string TitleGiven;           // the last window title, UTF-8
};
HeadlessState H;  // the one instance
// Retraces after the last scripted event until the run is asked to close; after as many more,
// the run is aborted with a message (a test that never ends is a failed test).
constexpr uint64_t RunOut = 70 * 60;
}  // namespace

static uint64_t RetraceAt(uint64_t micros) { return micros * RetraceHz / 1000000 + 1; }

// An event at retrace r fires as that retrace's count is reached, at the start of retrace r - 1.
static uint64_t StartOfCount(uint64_t r) { return r == 0 ? 0 : RetraceStart(r - 1); }

// Fires the events that are due; true if there were any.
static bool FireDue() {
  uint64_t current = RetraceAt(H.Now);
  bool fired = false;
  while (!H.Script.empty() && H.Script.front().micros <= H.Now) {
    Event e = std::move(H.Script.front());
    H.Script.erase(H.Script.begin());
    e.fire();
    fired = true;
  }
  if (H.Script.empty() && current > H.LastEvent + RunOut) {
    if (current > H.LastEvent + 2 * RunOut) {
      std::fprintf(stderr, "headless run did not end %llu retraces after its script\n",
                   static_cast<unsigned long long>(2 * RunOut));
      std::abort();
    }
    CloseRequested = true;
  }
  return fired;
}

static uint64_t HostNow() { return H.Now; }

// Time runs to the target, stopping at every retrace that has events so they fire in order.
// An idle stops after the first events too, as a window's wait ends with the first input.
static void Run(uint64_t target, bool untilInput) {
  while (H.Now < target) {
    uint64_t next = RetraceStart(RetraceAt(H.Now));
    if (!H.Script.empty()) next = std::min(next, H.Script.front().micros);
    H.Now = std::max(H.Now + 1, std::min(next, target));
    if (FireDue() && untilInput) return;
  }
}

static void HostAdvanceTo(uint64_t target) { Run(target, false); }
static void HostIdle(uint64_t target) { Run(target, true); }

static void HostPump() {
  H.Now += PollMicros;
  FireDue();
}

static void HostTone(int hz) { H.ToneLog.push_back({H.Now, hz}); }
static void HostSetClipboard(const std::string& utf8) { H.ClipboardHeld = utf8; }
static ClipboardRead HostGetClipboard() {
  if (H.ClipboardMute) return {"", false, true};
  bool cut = H.ClipboardHeld.size() > ClipboardMostBytes;
  return {cut ? H.ClipboardHeld.substr(0, ClipboardMostBytes) : H.ClipboardHeld, cut, false};
}
static void HostTitle(const char* utf8) { H.TitleGiven = utf8; }

static Host HostRecord() {
  Host host = {HostNow, HostAdvanceTo, HostPump, HostTone};
  host.SetClipboard = HostSetClipboard;
  host.GetClipboard = HostGetClipboard;
  host.Title = HostTitle;
  return host;
}

void Start() {
  InstallHost(HostRecord());
  H.TitleGiven.clear();
  H.Now = 0;
  H.Script.clear();
  H.ScriptCursor = 1;
  H.CursorOffset = 0;
  H.LastEvent = 0;
  ResetMachine();
  H.ToneLog.clear();
  H.ClipboardHeld.clear();
  H.ClipboardMute = false;
}

void WakeOnInput() {
  Host host = CurrentHost();
  host.Idle = HostIdle;
  InstallHost(host);
}

static void ScheduleMicros(uint64_t micros, std::function<void()> fn) {
  auto it = H.Script.begin();
  while (it != H.Script.end() && it->micros <= micros) ++it;
  H.Script.insert(it, {micros, std::move(fn)});
  H.LastEvent = std::max(H.LastEvent, RetraceAt(micros));
}

static void Schedule(uint64_t retrace, std::function<void()> fn) {
  ScheduleMicros(StartOfCount(retrace), std::move(fn));
}

// Where the cursor-style calls schedule: the cursor's retrace, and the offset into it.
static void AtCursor(std::function<void()> fn) {
  ScheduleMicros(StartOfCount(H.ScriptCursor) + H.CursorOffset, std::move(fn));
}

void PointerAt(uint64_t r, int x, int y) { Schedule(r, [=] { HostPointerTo(x, y); }); }
void ButtonAt(uint64_t r, int b, bool down) { Schedule(r, [=] { HostButton(b, down); }); }
void WheelAt(uint64_t r, int notches) { Schedule(r, [=] { HostWheel(notches); }); }
void CloseAt(uint64_t r) { Schedule(r, [] { CloseRequested = true; }); }
void DropAt(uint64_t r, const std::string& hostPath) { Schedule(r, [=] { HostFileDropped(hostPath); }); }
void CallAt(uint64_t r, std::function<void()> fn) { Schedule(r, std::move(fn)); }

void Wait(uint64_t retraces) {
  H.ScriptCursor += retraces;
  H.CursorOffset = 0;
}
void Later(uint64_t micros) { H.CursorOffset += micros; }
void Move(int x, int y) {
  AtCursor([=] { HostPointerTo(x, y); });
}
void Press(int button) {
  AtCursor([=] { HostButton(button, true); });
}
void Release(int button) {
  AtCursor([=] { HostButton(button, false); });
}
void Wheel(int notches) {
  AtCursor([=] { HostWheel(notches); });
}

void Click(int x, int y, int button) {
  Move(x, y);
  Wait(1);
  Press(button);
  Wait(1);
  Release(button);
  Wait(1);
}

void Drag(int x1, int y1, int x2, int y2) {
  Move(x1, y1);
  Wait(1);
  Press();
  Wait(2);
  Move(x2, y2);
  Wait(2);
  Release();
  Wait(1);
}

static void KeyNow(Keystroke k, uint8_t shift) {
  SetShiftState(shift);
  PushKeystroke(k);
}

void KeyAt(uint64_t r, Keystroke k, uint8_t shift) {
  Schedule(r, [=] { KeyNow(k, shift); });
}

void Key(uint8_t ch, uint8_t scan, uint8_t shift) {
  AtCursor([=] { KeyNow({ch, scan}, shift); });
  Wait(1);
}

void Type(const std::string& utf8) {
  for (char c : Utf8ToCp437(utf8)) Key(static_cast<uint8_t>(c), 0);
}

void Then(std::function<void()> fn) { AtCursor(std::move(fn)); }
void Close() {
  AtCursor([] { CloseRequested = true; });
}
void Drop(const std::string& hostPath) {
  AtCursor([=] { HostFileDropped(hostPath); });
}
uint64_t Cursor() { return H.ScriptCursor; }
void CursorToNow() { H.ScriptCursor = std::max(H.ScriptCursor, RetraceAt(H.Now) + 1); }
uint64_t VirtualNow() { return H.Now; }
const std::vector<ToneChange>& Tones() { return H.ToneLog; }
std::string& Clipboard() { return H.ClipboardHeld; }
bool& ClipboardMute() { return H.ClipboardMute; }

const std::string& Title() { return H.TitleGiven; }

}  // namespace pc::headless
