// Interrupt 33h: pointer position and limits, visibility level, and buttons that the host
// queues and the retrace clock applies at retrace starts.
#include "pc/mouse_driver.h"

#include <algorithm>

#include "pc/clock.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace pc {

namespace {
constexpr int ButtonQueueSize = 64;

struct ButtonChange {
  uint8_t bit;  // 1 left, 2 right, 4 middle
  bool down;
  uint64_t at;  // host time it came
};

int Level = -1;                 // visibility level; visible at 0
int X = 0, Y = 0;               // pointer, screen pixels
int MinX = 0, MaxX = ScreenWidth - 1, MinY = 0, MaxY = ScreenHeight - 1;
uint8_t Buttons = 0;            // applied button bits
ButtonChange Queue[ButtonQueueSize];  // host changes waiting for a retrace
int QueueHead = 0, QueueCount = 0;
int Wheel = 0;                  // notches not yet handed over, -128..127
uint32_t LastAnswer = 0xFFFFFFFF;  // position and buttons of the last function 3, to tell news
}  // namespace

static void Clamp() {
  X = std::clamp(X, MinX, MaxX);
  Y = std::clamp(Y, MinY, MaxY);
}

void MouseDriverReset() {
  Level = -1;
  MinX = 0;
  MaxX = ScreenWidth - 1;
  MinY = 0;
  MaxY = ScreenHeight - 1;
  X = ScreenWidth / 2;
  Y = ScreenHeight / 2;
  Buttons = 0;
  QueueHead = QueueCount = 0;
  Wheel = 0;
  LastAnswer = 0xFFFFFFFF;
}

static void SetRange(uint16_t a, uint16_t b, int& lo, int& hi) {
  int16_t x = static_cast<int16_t>(a), y = static_cast<int16_t>(b);
  lo = std::min(x, y);
  hi = std::max(x, y);
}

static void ReportState(MouseRegisters& regs) {
  PollHost();
  regs.bx = static_cast<uint16_t>(Buttons | static_cast<uint8_t>(Wheel) << 8);
  regs.cx = static_cast<uint16_t>(X);
  regs.dx = static_cast<uint16_t>(Y);
  uint32_t answer = static_cast<uint32_t>(Buttons) << 24 | static_cast<uint32_t>(X) << 12 |
                    static_cast<uint32_t>(Y);
  NotePoll(answer != LastAnswer || Wheel != 0);
  Wheel = 0;
  LastAnswer = answer;
}

void MouseInterrupt(MouseRegisters& regs) {
  switch (regs.ax) {
    case 0:  // reset: hidden, whole screen, centred
      MouseDriverReset();
      regs.ax = 0xFFFF;
      regs.bx = 2;
      break;
    case 1:
      if (Level < 0) Level++;
      break;
    case 2:
      Level--;
      break;
    case 3:
      ReportState(regs);
      break;
    case 4:
      X = static_cast<int16_t>(regs.cx);
      Y = static_cast<int16_t>(regs.dx);
      Clamp();
      break;
    case 7:
      SetRange(regs.cx, regs.dx, MinX, MaxX);
      Clamp();
      break;
    case 8:
      SetRange(regs.cx, regs.dx, MinY, MaxY);
      Clamp();
      break;
    default:
      break;
  }
}

void HostPointerTo(int x, int y) {
  X = x;
  Y = y;
  Clamp();
}

void HostWheel(int notches) { Wheel = std::clamp(Wheel + notches, -128, 127); }

void HostButton(int button, bool down) {
  if (button < 0 || button > 2 || QueueCount == ButtonQueueSize) return;
  Queue[(QueueHead + QueueCount) % ButtonQueueSize] = {static_cast<uint8_t>(1 << button), down,
                                                       CurrentHost().Now()};
  QueueCount++;
}

// Changes of different buttons apply together, so two buttons pressed at once are seen as
// both and never one alone first; a second change of a button already changed waits for the
// next retrace, so a press and release within one retrace is still seen pressed. A change that
// came after the retrace started (announced late, after a long idle) waits for the next one.
void ApplyQueuedButtons(uint64_t retraceStart) {
  uint8_t changed = 0;
  while (QueueCount > 0 && !(changed & Queue[QueueHead].bit) && Queue[QueueHead].at <= retraceStart) {
    ButtonChange c = Queue[QueueHead];
    QueueHead = (QueueHead + 1) % ButtonQueueSize;
    QueueCount--;
    changed |= c.bit;
    Buttons = c.down ? (Buttons | c.bit) : (Buttons & ~c.bit);
  }
}

bool ButtonsQueued() { return QueueCount > 0; }

bool PointerVisible() { return Level == 0; }
int PointerX() { return X; }
int PointerY() { return Y; }
int VisibilityLevel() { return Level; }

}  // namespace pc
