// The installed host and the machine-wide reset.
#include "platform/host.h"

#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/speaker.h"
#include "platform/vga.h"

namespace pc {

void ClockReset();

bool CloseRequested = false;

namespace {
uint64_t NoTime() { return 0; }
void NoAdvance(uint64_t) {}
void NoPump() {}
void NoTone(int) {}
Host Installed = {NoTime, NoAdvance, NoPump, NoTone};
}  // namespace

void InstallHost(const Host& host) { Installed = host; }
const Host& CurrentHost() { return Installed; }

void SetClipboardText(const std::string& utf8) {
  if (Installed.SetClipboard) Installed.SetClipboard(utf8);
}

std::string ClipboardText() { return Installed.GetClipboard ? Installed.GetClipboard() : std::string(); }

void (*RetraceWork)() = nullptr;

// CatchUp calls this once for each retrace, even when several are overdue. Queued buttons go
// first, so RetraceWork runs after they are applied.
void OnRetraceStart() {
  ApplyQueuedButtons();
  if (RetraceWork) RetraceWork();
}

void ResetMachine() {
  CloseRequested = false;
  ClockReset();
  VgaReset();
  KeyboardReset();
  MouseDriverReset();
  SpeakerOff();
  DosReset();
}

}  // namespace pc
