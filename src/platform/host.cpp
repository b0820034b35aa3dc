// The installed host and the machine-wide reset.
#include "platform/host.h"

#include <sys/stat.h>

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

void OnRetraceStart() { ApplyQueuedButton(); }

// The browser's runtime starts programs with umask 0777, which would give every new file mode
// 0000; the usual 022 stands in for it.
static void UsualUmask() {
#ifdef __EMSCRIPTEN__
  static const bool set = (umask(022), true);
  (void)set;
#endif
}

void ResetMachine() {
  UsualUmask();
  CloseRequested = false;
  ClockReset();
  VgaReset();
  KeyboardReset();
  MouseDriverReset();
  SpeakerOff();
  DosReset();
}

}  // namespace pc
