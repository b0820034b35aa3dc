// The seam between the emulated PC and the machine it runs on. A backend (the SDL window or
// the headless script) fills one Host and installs it; everything in the emulated PC calls
// the host only through it.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

// What a look at the desktop's clipboard found.
struct ClipboardRead {
  std::string Text;   // UTF-8; empty when it holds no text
  bool Cut = false;   // it offered more than ClipboardMostBytes: Text is the beginning
  bool Mute = false;  // its owner never answered: nothing read, the clipboard left as it was
};
// More than the tallest picture can hold, whatever its line ends.
constexpr size_t ClipboardMostBytes = 16u << 20;

struct Host {
  uint64_t (*Now)();                 // microseconds since the PC was reset
  void (*AdvanceTo)(uint64_t micros);  // let time pass, delivering input and showing frames
  void (*Pump)();                    // deliver pending host input without waiting
  void (*Tone)(int hz);              // speaker on at hz, or off with 0
  // As AdvanceTo, but may return early when input arrives; none means AdvanceTo.
  void (*Idle)(uint64_t micros) = nullptr;
  // The desktop's clipboard as UTF-8 text; none means the host has no clipboard.
  void (*SetClipboard)(const std::string& utf8) = nullptr;
  ClipboardRead (*GetClipboard)() = nullptr;
  // The window's title in UTF-8; none where there is no window to name.
  void (*Title)(const char* utf8) = nullptr;
  // Brings the drives up to date with what other instances of the program stored meanwhile (the
  // browser's tabs, which share one store); none where the drives are the machine's own folders.
  void (*SyncFiles)() = nullptr;
  // The connection to a shared picture's room, where the host made one: sends one message
  // (kept until the connection is back, if it is down); Leave ends it for good.
  void (*NetSend)(const std::string& text) = nullptr;
  void (*NetLeave)() = nullptr;
};

void InstallHost(const Host& host);
const Host& CurrentHost();

// The desktop's clipboard through the installed host; empty text where it has none.
void SetClipboardText(const std::string& utf8);
ClipboardRead ReadClipboard();
// Names the window, where the host has one.
void SetWindowTitle(const char* utf8);

// A file dropped onto the host window, as a host path. The first one waits until the program
// takes it; others dropped meanwhile are let go, as the program opens one picture at a time.
void HostFileDropped(const std::string& path);
bool FileDropWaiting();
bool TakeDroppedFile(std::string& path);

// What the host's connection to a room reports, from any thread: it is open (the program then
// joins), a message came, or it closed with the server's reason and is retried.
enum class NetEventKind { Opened, Message, Closed };
struct NetEvent {
  NetEventKind kind;
  std::string text;  // the message, or the reason the connection closed ("" when none was given)
};
void HostNetEvent(NetEventKind kind, std::string text);
bool NetEventWaiting();
bool TakeNetEvent(NetEvent& e);
// Through the installed host; false where it has no connection.
bool NetSend(const std::string& text);
void NetLeave();

// Called by the clock for every retrace that starts: applies queued mouse buttons, then runs
// the program's retrace work, if it set any.
void OnRetraceStart(uint64_t startMicros);
// What the program does once a retrace whatever it is busy with (a copy of the picture, an end
// asked for by a signal). It must not wait for time itself.
extern void (*RetraceWork)();
// The host time from which the retrace work next has something to do, kept up to date by that
// work itself; 0 (as after a reset) means at every retrace.
extern uint64_t RetraceWorkDue;

// The host asked the program to end (window close button); cleared by whoever takes it.
extern bool CloseRequested;

// Resets every emulated device (VGA, clock bookkeeping, keyboard, mouse, speaker, DOS).
void ResetMachine();

}  // namespace pc
