// Retrace bookkeeping on top of the host's notion of time.
#include "pc/clock.h"

#include <algorithm>

#include "pc/host.h"
#include "pc/mouse_driver.h"
#include "pc/vga.h"

namespace pc {

namespace {
uint64_t RetracesSeen = 0;  // retraces whose start has been announced to the devices
int EmptyPolls = 0;         // polls in a row, with no wait between, that found nothing new
uint64_t TimeLooks = 0;     // the program's looks at the clock and waits for it
// Both counts as the program last went idle; the first idle after a reset never sleeps long.
uint64_t LooksAtIdle = UINT64_MAX, WritesAtIdle = 0;
}  // namespace

void ClockReset() {
  RetracesSeen = 0;
  EmptyPolls = 0;
  LooksAtIdle = UINT64_MAX;
}

// Rounded up, so that the retrace count at that very moment already includes retrace k.
uint64_t RetraceStart(uint64_t k) { return (k * 1000000 + RetraceHz - 1) / RetraceHz; }

static uint64_t RetracesAt(uint64_t micros) { return micros * RetraceHz / 1000000 + 1; }

// Announces every retrace that has started since the last look.
static void CatchUp() {
  uint64_t count = RetracesAt(CurrentHost().Now());
  while (RetracesSeen < count) OnRetraceStart(RetraceStart(RetracesSeen++));
}

uint64_t NowMicros() {
  TimeLooks++;
  CatchUp();
  return CurrentHost().Now();
}

uint64_t RetraceCount() { return RetracesAt(NowMicros()); }

bool InRetrace() {
  uint64_t now = NowMicros();
  return now - RetraceStart(RetraceCount() - 1) < RetraceActiveMicros;
}

// A wait for time ends a run of empty polls: the program is pacing itself, not spinning. Were
// the polls before it counted on, the idle they end in would carry the program to the start of
// a retrace, and the retrace wait it comes to next would take that retrace as already begun.
void AdvanceTo(uint64_t micros) {
  TimeLooks++;
  EmptyPolls = 0;
  if (micros > CurrentHost().Now()) CurrentHost().AdvanceTo(micros);
  CatchUp();
}

void SleepToNextRetrace() { AdvanceTo(RetraceStart(RetraceCount())); }

void DelayMillis(uint32_t ms) { AdvanceTo(CurrentHost().Now() + uint64_t{ms} * 1000); }

void PollHost() {
  CurrentHost().Pump();
  CatchUp();
}

// Nothing but polls since the program last went idle: no look at the clock, nothing drawn.
static bool OnlyPolledSinceIdle() {
  bool only = TimeLooks == LooksAtIdle && VramWrites == WritesAtIdle;
  LooksAtIdle = TimeLooks;
  WritesAtIdle = VramWrites;
  return only;
}

// The first retrace to start at or after a moment: the one after those started just before it.
static uint64_t RetraceStartFrom(uint64_t micros) {
  return micros == 0 ? 0 : RetraceStart(RetracesAt(micros - 1));
}

// How long an idle may last where input ends it: to the next retrace, or, for a program that
// only polls, to the retrace at which its retrace work is due, at most IdleRetracesMax on.
// Mouse buttons reach the program at a retrace start, so one that came waits no longer.
static uint64_t IdleEnd(uint64_t now) {
  uint64_t next = RetraceStart(RetracesAt(now));
  if (!OnlyPolledSinceIdle() || ButtonsQueued()) return next;
  uint64_t last = RetraceStart(RetracesAt(now) + IdleRetracesMax - 1);
  if (RetraceWork && RetraceWorkDue < last) last = std::max(next, RetraceStartFrom(RetraceWorkDue));
  return last;
}

// An idle program waits for the next retrace, or for input if that comes first, so that a key
// reaches the screen without waiting out the rest of the retrace period.
static void IdleToNextRetrace() {
  const Host& host = CurrentHost();
  uint64_t now = host.Now();
  uint64_t end = host.Idle ? IdleEnd(now) : RetraceStart(RetracesAt(now));
  if (end > now) (host.Idle ? host.Idle : host.AdvanceTo)(end);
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
