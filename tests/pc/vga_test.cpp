// The VGA's colour table behind its ports, and the status register's retrace bit.
#include <gtest/gtest.h>

#include "pc/clock.h"
#include "hosts/headless/headless.h"
#include "pc/host.h"
#include "pc/mouse_driver.h"
#include "pc/vga.h"
#include "ui/retrace.h"

TEST(Vga, DefaultTableShowsBrownAndWhiteThroughTheModesMapping) {
  pc::headless::Start();
  EXPECT_EQ(pc::ScreenColourRgb(6), 0xAA5500u);   // entry 20: 42, 21, 0
  EXPECT_EQ(pc::ScreenColourRgb(15), 0xFFFFFFu);  // entry 63
  EXPECT_EQ(pc::ScreenColourRgb(7), 0xAAAAAAu);   // entry 7
  EXPECT_EQ(pc::ScreenColourRgb(8), 0x555555u);   // entry 56
}

TEST(Vga, DacWritesKeepSixBitsAndAdvanceAfterEveryThirdByte) {
  pc::headless::Start();
  pc::OutPort(pc::DacWriteIndexPort, 56);
  for (uint8_t b : {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00}) pc::OutPort(pc::DacDataPort, b);
  EXPECT_EQ(pc::ScreenColourRgb(8), 0xFF0000u);
  EXPECT_EQ(pc::ScreenColourRgb(9), 0x00FF00u);
  pc::Rgb6 e = pc::DacEntry(56);
  EXPECT_EQ(e.r, 63);
}

TEST(Clock, HeadlessClockRunsSeventyRetracesPerVirtualSecond) {
  pc::headless::Start();
  uint64_t first = pc::RetraceCount();
  uint64_t start = pc::headless::VirtualNow();
  for (int i = 0; i < 70; i++) WaitRetrace();
  EXPECT_EQ(pc::RetraceCount() - first, 70u);
  uint64_t elapsed = pc::headless::VirtualNow() - start;
  EXPECT_NEAR(static_cast<double>(elapsed), 1e6, 1e6 / 70);
}

namespace {
uint64_t LateNow = 0;
uint64_t LateHostNow() { return LateNow; }
// A host that always wakes 2 ms after the moment asked for, as a busy desktop may.
void LateHostAdvanceTo(uint64_t micros) { LateNow = micros + 2000; }
void LateHostPump() {}
void LateHostTone(int) {}
}  // namespace

TEST(Clock, RetraceWaitReturnsAtTheNextRetraceFromAnywhere) {
  pc::headless::Start();
  // Between two retraces, and inside one: the next retrace's start, not the one after.
  pc::AdvanceTo(pc::RetraceStart(5) + 3000);
  WaitRetrace();
  EXPECT_EQ(pc::NowMicros(), pc::RetraceStart(6));
  pc::AdvanceTo(pc::RetraceStart(6) + 100);
  WaitRetrace();
  EXPECT_EQ(pc::NowMicros(), pc::RetraceStart(7));

  // A host that wakes late still gives one retrace per wait.
  LateNow = pc::NowMicros();
  pc::InstallHost({LateHostNow, LateHostAdvanceTo, LateHostPump, LateHostTone});
  uint64_t first = pc::RetraceCount();
  WaitRetraces(10);
  EXPECT_EQ(pc::RetraceCount() - first, 10u);
  pc::headless::Start();
}

namespace {
uint64_t IdleNow = 0, IdleAskedFor = 0;
uint64_t IdleHostNow() { return IdleNow; }
void IdleHostAdvanceTo(uint64_t micros) { IdleNow = micros; }
// Input arrives 1 ms into the wait, so the wait ends there.
void IdleHostIdle(uint64_t micros) {
  IdleAskedFor = micros;
  IdleNow += 1000;
}
}  // namespace

TEST(Clock, AnIdleProgramWaitsForTheNextRetraceOrInputWhicheverComesFirst) {
  pc::headless::Start();
  IdleNow = pc::RetraceStart(3) + 2000;
  pc::InstallHost({IdleHostNow, IdleHostAdvanceTo, LateHostPump, LateHostTone, IdleHostIdle});
  for (int i = 0; i < pc::IdlePollLimit; i++) pc::NotePoll(false);
  EXPECT_EQ(IdleAskedFor, pc::RetraceStart(4));
  EXPECT_EQ(pc::NowMicros(), pc::RetraceStart(3) + 3000);
  pc::headless::Start();
}

namespace {
void NoWork() {}
void Polls() {
  for (int i = 0; i < pc::IdlePollLimit; i++) pc::NotePoll(false);
}
}  // namespace

// Each idle's end in retraces from the one it began in, after what the program did between.
TEST(Clock, AProgramThatOnlyPollsSleepsUntilInputOrItsRetraceWorkIsDue) {
  pc::headless::Start();
  IdleNow = pc::RetraceStart(3) + 2000;
  pc::InstallHost({IdleHostNow, IdleHostAdvanceTo, LateHostPump, LateHostTone, IdleHostIdle});
  Polls();  // the first idle after a reset
  struct Case {
    const char* between;
    void (*act)();
    uint64_t retraces;  // the wait asked for ends at the start of this retrace, counted on
  } cases[] = {
      {"only polls", [] {}, pc::IdleRetracesMax},
      {"a look at the clock", [] { pc::NowMicros(); }, 1},
      {"only polls again", [] {}, pc::IdleRetracesMax},
      {"a drawing call", [] { pc::VramWritten(); }, 1},
      {"a wait", [] { pc::AdvanceTo(IdleNow + 10); }, 1},
      {"retrace work due 5 retraces on",
       [] {
         pc::RetraceWork = NoWork;
         pc::RetraceWorkDue = pc::RetraceStart(IdleNow * pc::RetraceHz / 1000000 + 5) - 100;
       },
       5},
      {"retrace work overdue", [] { pc::RetraceWorkDue = 0; }, 1},
      {"retrace work with nothing to do", [] { pc::RetraceWorkDue = UINT64_MAX; },
       pc::IdleRetracesMax},
      {"a mouse button that came", [] { pc::HostButton(0, true); }, 1},
  };
  for (const Case& c : cases) {
    c.act();
    uint64_t count = IdleNow * pc::RetraceHz / 1000000 + 1;
    Polls();
    EXPECT_EQ(IdleAskedFor, pc::RetraceStart(count + c.retraces - 1)) << "after " << c.between;
  }
  pc::RetraceWork = nullptr;
  pc::headless::Start();
}

static uint16_t ButtonsPolled() {
  pc::MouseRegisters r = {3, 0, 0, 0};
  pc::MouseInterrupt(r);  // the poll announces the retraces that have started
  return r.bx;
}

// After a long idle the retraces it slept through are announced at its end; a button that came
// only then still waits for the next retrace start, as it would have without the long sleep.
TEST(Clock, AButtonWaitsForTheRetraceAfterItCameEvenWhenEarlierOnesAreAnnouncedLate) {
  pc::headless::Start();
  IdleNow = pc::RetraceStart(3) + 100;
  pc::InstallHost({IdleHostNow, IdleHostAdvanceTo, LateHostPump, LateHostTone, IdleHostIdle});
  EXPECT_EQ(ButtonsPolled(), 0);
  IdleNow = pc::RetraceStart(5) + 3000;
  pc::HostButton(0, true);
  EXPECT_EQ(ButtonsPolled(), 0);  // retraces 4 and 5 started before it came
  IdleNow = pc::RetraceStart(6);
  EXPECT_EQ(ButtonsPolled(), 1);
  pc::headless::Start();
}

// Without a host that wakes on input, every idle ends at the next retrace.
TEST(Clock, WithoutAnIdleOfTheHostsAProgramThatOnlyPollsWaitsOneRetrace) {
  pc::headless::Start();
  for (int round = 0; round < 3; round++) {
    uint64_t next = pc::RetraceStart(pc::RetraceCount());
    Polls();
    EXPECT_EQ(pc::headless::VirtualNow(), next);
  }
}
