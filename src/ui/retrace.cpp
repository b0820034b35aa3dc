// Waits on bit 3 of the input status register, as a program of the time did.
#include "ui/retrace.h"

#include "pc/vga.h"

void WaitRetrace() {
  while (pc::InPort(pc::InputStatusPort) & pc::RetraceBit) {
  }
  while (!(pc::InPort(pc::InputStatusPort) & pc::RetraceBit)) {
  }
}

void WaitRetraces(int n) {
  for (int i = 0; i < n; i++) WaitRetrace();
}
