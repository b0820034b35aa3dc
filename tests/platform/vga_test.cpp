// The VGA's colour table behind its ports, and the status register's retrace bit.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/vga.h"
#include "ui/retrace.h"

// Drives the colour table through its ports and steps the headless clock by retrace waits, each
// test beginning with a fresh headless start so that earlier writes and elapsed time do not count.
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
  // Only the low six bits stay, so 0xFF is stored as 63. The first three bytes fill entry 56 and
  // the next three entry 57, seen as colours 8 and 9.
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
  // One retrace of slack, about 14286 microseconds.
  EXPECT_NEAR(static_cast<double>(elapsed), 1e6, 1e6 / 70);
}
