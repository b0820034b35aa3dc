// The installed host and the machine-wide reset.
#include "pc/host.h"

#include <sys/stat.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/mouse_driver.h"
#include "pc/speaker.h"
#include "pc/vga.h"

namespace pc {

// Keeps the one installed host and forwards optional services to it only where it offers them, so
// callers need no null checks. Events run the other way: one dropped path and a queue of
// connection reports wait here until taken. NetLock guards the queue, which another thread may
// fill; the dropped path has no lock. ResetMachine discards both but keeps the installed host and
// RetraceWork.
void ClockReset();

bool CloseRequested = false;

namespace {
bool DropWaiting = false;  // a dropped file waits for the program
std::string DroppedPath;   // its host path

uint64_t NoTime() { return 0; }
void NoAdvance(uint64_t) {}
void NoPump() {}
void NoTone(int) {}
// The four required calls start as do-nothing functions, so they work before InstallHost; the
// optional ones stay null.
Host Installed = {NoTime, NoAdvance, NoPump, NoTone};
// The room connection's reports, filled by the host's network thread.
std::mutex NetLock;
std::deque<NetEvent> NetEvents;
std::atomic<bool> NetWaiting{false};
}  // namespace

void InstallHost(const Host& host) { Installed = host; }
const Host& CurrentHost() { return Installed; }

void SetWindowTitle(const char* utf8) {
  if (Installed.Title) Installed.Title(utf8);
}

void SetClipboardText(const std::string& utf8) {
  if (Installed.SetClipboard) Installed.SetClipboard(utf8);
}

ClipboardRead ReadClipboard() { return Installed.GetClipboard ? Installed.GetClipboard() : ClipboardRead{}; }

void HostFileDropped(const std::string& path) {
  if (DropWaiting) return;
  DropWaiting = true;
  DroppedPath = path;
}

bool FileDropWaiting() { return DropWaiting; }

bool TakeDroppedFile(std::string& path) {
  if (!DropWaiting) return false;
  path = DroppedPath;
  DropWaiting = false;
  DroppedPath.clear();
  return true;
}

void HostNetEvent(NetEventKind kind, std::string text) {
  std::lock_guard<std::mutex> hold(NetLock);
  NetEvents.push_back({kind, std::move(text)});
  NetWaiting = true;
}

bool NetEventWaiting() { return NetWaiting; }

bool TakeNetEvent(NetEvent& e) {
  if (!NetWaiting) return false;
  std::lock_guard<std::mutex> hold(NetLock);
  // The flag was read before the lock was held, so a reset may have emptied the queue since;
  // front() on an empty deque is undefined.
  if (NetEvents.empty()) return NetWaiting = false;
  e = std::move(NetEvents.front());
  NetEvents.pop_front();
  // With two reports queued, the first take leaves the flag true and the second clears it.
  NetWaiting = !NetEvents.empty();
  return true;
}

bool NetSend(const std::string& text) {
  if (!Installed.NetSend) return false;
  Installed.NetSend(text);
  return true;
}

void NetLeave() {
  if (Installed.NetLeave) Installed.NetLeave();
}

void (*RetraceWork)() = nullptr;
uint64_t RetraceWorkDue = 0;

void OnRetraceStart(uint64_t startMicros) {
  ApplyQueuedButtons(startMicros);
  if (RetraceWork) RetraceWork();
}

// The browser's runtime starts programs with umask 0777, which would give every new file mode
// 0000; the usual 022 stands in for it.
static void UsualUmask() {
#ifdef __EMSCRIPTEN__
  // A local static is initialised only once, so later resets leave the umask alone.
  static const bool set = (umask(022), true);
  (void)set;
#endif
}

void ResetMachine() {
  UsualUmask();
  CloseRequested = false;
  DropWaiting = false;
  DroppedPath.clear();
  {
    std::lock_guard<std::mutex> hold(NetLock);
    NetEvents.clear();
    NetWaiting = false;
  }
  RetraceWorkDue = 0;
  ClockReset();
  VgaReset();
  KeyboardReset();
  MouseDriverReset();
  SpeakerOff();
  DosReset();
}

}  // namespace pc
