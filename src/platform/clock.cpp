// Retrace bookkeeping on top of the host's notion of time.
#include "platform/clock.h"

#include "platform/host.h"

namespace pc {

namespace {
uint64_t RetracesSeen = 0;  // retraces whose start has been announced to the devices
int EmptyPolls = 0;         // polls in a row that found nothing new
}  // namespace

void ClockReset() {
  RetracesSeen = 0;
  EmptyPolls = 0;
}

// Rounded up, so that the retrace count at that very moment already includes retrace k.
uint64_t RetraceStart(uint64_t k) { return (k * 1000000 + RetraceHz - 1) / RetraceHz; }

// Announces every retrace that has started since the last look.
static void CatchUp() {
  uint64_t now = CurrentHost().Now();
  uint64_t count = now * RetraceHz / 1000000 + 1;
  while (RetracesSeen < count) {
    RetracesSeen++;
    OnRetraceStart();
  }
}

uint64_t NowMicros() {
  CatchUp();
  return CurrentHost().Now();
}

uint64_t RetraceCount() { return NowMicros() * RetraceHz / 1000000 + 1; }

bool InRetrace() {
  uint64_t now = NowMicros();
  return now - RetraceStart(RetraceCount() - 1) < RetraceActiveMicros;
}

void AdvanceTo(uint64_t micros) {
  if (micros > CurrentHost().Now()) CurrentHost().AdvanceTo(micros);
  CatchUp();
}

void SleepToNextRetrace() { AdvanceTo(RetraceStart(RetraceCount())); }

void DelayMillis(uint32_t ms) { AdvanceTo(CurrentHost().Now() + uint64_t{ms} * 1000); }

void PollHost() {
  CurrentHost().Pump();
  CatchUp();
}

// An idle program waits for the next retrace, or for input if that comes first, so that a key
// reaches the screen without waiting out the rest of the retrace period.
static void IdleToNextRetrace() {
  uint64_t next = RetraceStart(RetraceCount());
  const Host& host = CurrentHost();
  if (next > host.Now()) (host.Idle ? host.Idle : host.AdvanceTo)(next);
  CatchUp();
}

void NotePoll(bool news) {
  if (news) {
    EmptyPolls = 0;
  } else if (++EmptyPolls >= IdlePollLimit) {
    EmptyPolls = 0;
    IdleToNextRetrace();
  }
}

}  // namespace pc
