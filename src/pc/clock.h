// The retrace clock: emulated time in microseconds, 70 vertical retraces a second. The host
// backend decides what time is (real or virtual); polls and waits go through here so that a
// waiting program lets the host sleep and a headless run sees time pass.
#pragma once
#include <cstdint>

namespace pc {

constexpr int RetraceHz = 70;
constexpr uint64_t RetraceActiveMicros = 600;  // how long bit 3 of 3DAh stays set

// Start time in microseconds of retrace k.
uint64_t RetraceStart(uint64_t k);
uint64_t NowMicros();
// Number of retraces that have started so far (the first one starts at time 0).
uint64_t RetraceCount();
bool InRetrace();

// Lets time pass until the given moment (the host sleeps or advances its virtual clock).
void AdvanceTo(uint64_t micros);
// Waits until the next retrace has started.
void SleepToNextRetrace();
void DelayMillis(uint32_t ms);

// Every keyboard or mouse poll first lets the host deliver its input, then reports whether it
// found something new; many empty polls in a row let the host idle until the next retrace
// instead of spinning. A few are enough: the host's wait ends with the first input anyway,
// and every empty poll past them is CPU an idle editor spends for nothing.
void PollHost();
void NotePoll(bool news);
constexpr int IdlePollLimit = 20;
// A program that has only polled since it last went idle (no look at the clock, nothing drawn)
// cannot tell one retrace's wait from several, so where input ends a wait it sleeps on until
// its retrace work is due, at most this many retraces: an idle window wakes a few times a
// second instead of at every retrace.
constexpr int IdleRetracesMax = 17;

}  // namespace pc
