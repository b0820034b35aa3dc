// A flag set from the signal handler, the only thing a handler may safely do here.
#include "pc/signals.h"

#include <csignal>
#include <initializer_list>

namespace {
volatile std::sig_atomic_t Signalled = 0;  // 1 once an end signal came
}  // namespace

static void NoteEndSignal(int) { Signalled = 1; }

void CatchEndSignals(bool interrupting) {
  struct sigaction sa = {};
  sa.sa_handler = NoteEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = interrupting ? 0 : SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
}

bool EndSignalled() { return Signalled != 0; }
