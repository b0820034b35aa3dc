// Virtual time and the event script. Events are kept sorted by retrace and fire, in the order
// they were added, as soon as the clock reaches their retrace.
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
  uint64_t retrace;
  std::function<void()> fire;
};

// The headless host's state, all of it in one record.
struct HeadlessState {
  uint64_t Now = 0;             // virtual microseconds
  std::vector<Event> Script;    // pending events, sorted by retrace
  uint64_t ScriptCursor = 1;    // retrace the cursor-style calls schedule at
  uint64_t LastEvent = 0;       // retrace of the last scheduled event
  std::vector<ToneChange> ToneLog;  // every tone change since Start
  std::string ClipboardHeld;        // the desktop clipboard's text, UTF-8
  std::string TitleGiven;           // the last window title, UTF-8
};
HeadlessState H;  // the one instance
// Retraces after the last scripted event until the run is asked to close; after as many more,
// the run is aborted with a message (a test that never ends is a failed test).
constexpr uint64_t RunOut = 70 * 60;
}  // namespace

static uint64_t RetraceAt(uint64_t micros) { return micros * RetraceHz / 1000000 + 1; }

static void FireDue() {
  uint64_t current = RetraceAt(H.Now);
  while (!H.Script.empty() && H.Script.front().retrace <= current) {
    Event e = std::move(H.Script.front());
    H.Script.erase(H.Script.begin());
    e.fire();
  }
  if (H.Script.empty() && current > H.LastEvent + RunOut) {
    if (current > H.LastEvent + 2 * RunOut) {
      std::fprintf(stderr, "headless run did not end %llu retraces after its script\n",
                   static_cast<unsigned long long>(2 * RunOut));
      std::abort();
    }
    CloseRequested = true;
  }
}

static uint64_t HostNow() { return H.Now; }

// Time runs to the target, stopping at every retrace that has events so they fire in order.
static void HostAdvanceTo(uint64_t target) {
  while (H.Now < target) {
    uint64_t next = RetraceStart(RetraceAt(H.Now));
    if (!H.Script.empty()) next = std::min(next, RetraceStart(H.Script.front().retrace - 1));
    H.Now = std::max(H.Now + 1, std::min(next, target));
    FireDue();
  }
}

static void HostPump() {
  H.Now += PollMicros;
  FireDue();
}

static void HostTone(int hz) { H.ToneLog.push_back({H.Now, hz}); }
static void HostSetClipboard(const std::string& utf8) { H.ClipboardHeld = utf8; }
static std::string HostGetClipboard() { return H.ClipboardHeld; }
static void HostTitle(const char* utf8) { H.TitleGiven = utf8; }

void Start() {
  Host host = {HostNow, HostAdvanceTo, HostPump, HostTone};
  host.SetClipboard = HostSetClipboard;
  host.GetClipboard = HostGetClipboard;
  host.Title = HostTitle;
  InstallHost(host);
  H.TitleGiven.clear();
  H.Now = 0;
  H.Script.clear();
  H.ScriptCursor = 1;
  H.LastEvent = 0;
  ResetMachine();
  H.ToneLog.clear();
  H.ClipboardHeld.clear();
}

static void Schedule(uint64_t retrace, std::function<void()> fn) {
  auto it = H.Script.begin();
  while (it != H.Script.end() && it->retrace <= retrace) ++it;
  H.Script.insert(it, {retrace, std::move(fn)});
  H.LastEvent = std::max(H.LastEvent, retrace);
}

void PointerAt(uint64_t r, int x, int y) { Schedule(r, [=] { HostPointerTo(x, y); }); }
void ButtonAt(uint64_t r, int b, bool down) { Schedule(r, [=] { HostButton(b, down); }); }
void WheelAt(uint64_t r, int notches) { Schedule(r, [=] { HostWheel(notches); }); }
void KeyAt(uint64_t r, Keystroke k, uint8_t shift) {
  Schedule(r, [=] {
    SetShiftState(shift);
    PushKeystroke(k);
  });
}
void CloseAt(uint64_t r) { Schedule(r, [] { CloseRequested = true; }); }
void DropAt(uint64_t r, const std::string& hostPath) { Schedule(r, [=] { HostFileDropped(hostPath); }); }
void CallAt(uint64_t r, std::function<void()> fn) { Schedule(r, std::move(fn)); }

void Wait(uint64_t retraces) { H.ScriptCursor += retraces; }
void Move(int x, int y) { PointerAt(H.ScriptCursor, x, y); }
void Press(int button) { ButtonAt(H.ScriptCursor, button, true); }
void Release(int button) { ButtonAt(H.ScriptCursor, button, false); }
void Wheel(int notches) { WheelAt(H.ScriptCursor, notches); }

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

void Key(uint8_t ch, uint8_t scan, uint8_t shift) {
  KeyAt(H.ScriptCursor, {ch, scan}, shift);
  Wait(1);
}

void Type(const std::string& utf8) {
  for (char c : Utf8ToCp437(utf8)) Key(static_cast<uint8_t>(c), 0);
}

void Then(std::function<void()> fn) { CallAt(H.ScriptCursor, std::move(fn)); }
void Close() { CloseAt(H.ScriptCursor); }
void Drop(const std::string& hostPath) { DropAt(H.ScriptCursor, hostPath); }
uint64_t Cursor() { return H.ScriptCursor; }
void CursorToNow() { H.ScriptCursor = std::max(H.ScriptCursor, RetraceAt(H.Now) + 1); }
uint64_t VirtualNow() { return H.Now; }
const std::vector<ToneChange>& Tones() { return H.ToneLog; }
std::string& Clipboard() { return H.ClipboardHeld; }

const std::string& Title() { return H.TitleGiven; }

}  // namespace pc::headless
