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

uint64_t Now = 0;             // virtual microseconds
std::vector<Event> Script;    // pending events, sorted by retrace
uint64_t ScriptCursor = 1;    // retrace the cursor-style calls schedule at
uint64_t LastEvent = 0;       // retrace of the last scheduled event
std::vector<ToneChange> ToneLog;  // every tone change since Start
std::string ClipboardHeld;        // the desktop clipboard's text, UTF-8
std::string TitleGiven;           // the last window title, UTF-8
// Retraces after the last scripted event until the run is asked to close; after as many more,
// the run is aborted with a message (a test that never ends is a failed test).
constexpr uint64_t RunOut = 70 * 60;
}  // namespace

static uint64_t RetraceAt(uint64_t micros) { return micros * RetraceHz / 1000000 + 1; }

static void FireDue() {
  uint64_t current = RetraceAt(Now);
  while (!Script.empty() && Script.front().retrace <= current) {
    Event e = std::move(Script.front());
    Script.erase(Script.begin());
    e.fire();
  }
  if (Script.empty() && current > LastEvent + RunOut) {
    if (current > LastEvent + 2 * RunOut) {
      std::fprintf(stderr, "headless run did not end %llu retraces after its script\n",
                   static_cast<unsigned long long>(2 * RunOut));
      std::abort();
    }
    CloseRequested = true;
  }
}

static uint64_t HostNow() { return Now; }

// Time runs to the target, stopping at every retrace that has events so they fire in order.
static void HostAdvanceTo(uint64_t target) {
  while (Now < target) {
    uint64_t next = RetraceStart(RetraceAt(Now));
    if (!Script.empty()) next = std::min(next, RetraceStart(Script.front().retrace - 1));
    Now = std::max(Now + 1, std::min(next, target));
    FireDue();
  }
}

static void HostPump() {
  Now += PollMicros;
  FireDue();
}

static void HostTone(int hz) { ToneLog.push_back({Now, hz}); }
static void HostSetClipboard(const std::string& utf8) { ClipboardHeld = utf8; }
static std::string HostGetClipboard() { return ClipboardHeld; }
static void HostTitle(const char* utf8) { TitleGiven = utf8; }

void Start() {
  Host host = {HostNow, HostAdvanceTo, HostPump, HostTone};
  host.SetClipboard = HostSetClipboard;
  host.GetClipboard = HostGetClipboard;
  host.Title = HostTitle;
  InstallHost(host);
  TitleGiven.clear();
  Now = 0;
  Script.clear();
  ScriptCursor = 1;
  LastEvent = 0;
  ResetMachine();
  ToneLog.clear();
  ClipboardHeld.clear();
}

static void Schedule(uint64_t retrace, std::function<void()> fn) {
  auto it = Script.begin();
  while (it != Script.end() && it->retrace <= retrace) ++it;
  Script.insert(it, {retrace, std::move(fn)});
  LastEvent = std::max(LastEvent, retrace);
}

void PointerAt(uint64_t r, int x, int y) { Schedule(r, [=] { HostPointerTo(x, y); }); }
void ButtonAt(uint64_t r, int b, bool down) { Schedule(r, [=] { HostButton(b, down); }); }
void KeyAt(uint64_t r, Keystroke k, uint8_t shift) {
  Schedule(r, [=] {
    SetShiftState(shift);
    PushKeystroke(k);
  });
}
void CloseAt(uint64_t r) { Schedule(r, [] { CloseRequested = true; }); }
void DropAt(uint64_t r, const std::string& hostPath) { Schedule(r, [=] { HostFileDropped(hostPath); }); }
void CallAt(uint64_t r, std::function<void()> fn) { Schedule(r, std::move(fn)); }

void Wait(uint64_t retraces) { ScriptCursor += retraces; }
void Move(int x, int y) { PointerAt(ScriptCursor, x, y); }
void Press(int button) { ButtonAt(ScriptCursor, button, true); }
void Release(int button) { ButtonAt(ScriptCursor, button, false); }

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
  KeyAt(ScriptCursor, {ch, scan}, shift);
  Wait(1);
}

void Type(const std::string& utf8) {
  for (char c : Utf8ToCp437(utf8)) Key(static_cast<uint8_t>(c), 0);
}

void Then(std::function<void()> fn) { CallAt(ScriptCursor, std::move(fn)); }
void Close() { CloseAt(ScriptCursor); }
void Drop(const std::string& hostPath) { DropAt(ScriptCursor, hostPath); }
uint64_t Cursor() { return ScriptCursor; }
void CursorToNow() { ScriptCursor = std::max(ScriptCursor, RetraceAt(Now) + 1); }
uint64_t VirtualNow() { return Now; }
const std::vector<ToneChange>& Tones() { return ToneLog; }
std::string& Clipboard() { return ClipboardHeld; }

const std::string& Title() { return TitleGiven; }

}  // namespace pc::headless
