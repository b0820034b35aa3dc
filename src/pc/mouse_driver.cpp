// Interrupt 33h: pointer position and limits, visibility level, and buttons that the host
// queues and the retrace clock applies at retrace starts.
#include "pc/mouse_driver.h"

#include <algorithm>

#include "pc/clock.h"
#include "pc/host.h"
#include "pc/vga.h"

namespace pc {

namespace {
constexpr int QueueSize = 64;
constexpr uint8_t Move = 0;  // the bit of a queued pointer move

// A host change that waits for a retrace start: a button's, or a move behind one.
struct Change {
  uint8_t bit;   // 1 left, 2 right, 4 middle; Move for a move
  bool down;     // a button's new state
  int x, y;      // a move's position, screen pixels
  uint64_t at;   // host time it came
};

int Level = -1;                 // visibility level; visible at 0
int X = 0, Y = 0;               // pointer, screen pixels
int MinX = 0, MaxX = ScreenWidth - 1, MinY = 0, MaxY = ScreenHeight - 1;
uint8_t Buttons = 0;            // applied button bits
Change Queue[QueueSize];        // host changes waiting for a retrace, oldest first
int QueueHead = 0, QueueCount = 0;
int Wheel = 0;                  // notches not yet handed over, -128..127
uint64_t ButtonChangesCame = 0;     // button changes queued since the start
uint64_t ButtonChangesApplied = 0;  // of those, applied (or let go by a reset)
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
  ButtonChangesApplied = ButtonChangesCame;
  LastAnswer = 0xFFFFFFFF;
}

static void SetRange(uint16_t a, uint16_t b, int& lo, int& hi) {
  int16_t x = static_cast<int16_t>(a), y = static_cast<int16_t>(b);
  lo = std::min(x, y);
  hi = std::max(x, y);
}

static void ReportState(MouseRegisters& regs) {
  PollHost();
  int wheel = Wheel;  // taken before the poll is noted, which may let time and input pass
  Wheel = 0;
  regs.bx = static_cast<uint16_t>(Buttons | static_cast<uint8_t>(wheel) << 8);
  regs.cx = static_cast<uint16_t>(X);
  regs.dx = static_cast<uint16_t>(Y);
  uint32_t answer = static_cast<uint32_t>(Buttons) << 24 | static_cast<uint32_t>(X) << 12 |
                    static_cast<uint32_t>(Y);
  NotePoll(answer != LastAnswer || wheel != 0);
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

static Change& QueueAt(int i) { return Queue[(QueueHead + i) % QueueSize]; }

static void Enqueue(const Change& c) {
  QueueAt(QueueCount) = c;
  QueueCount++;
}

// A move behind a waiting button change waits with it, so that the program sees each change at
// the position it came at; moves in a row are one, as only the last of them is ever seen.
void HostPointerTo(int x, int y) {
  if (QueueCount == 0) {
    X = x;
    Y = y;
    Clamp();
  } else if (QueueAt(QueueCount - 1).bit == Move) {
    QueueAt(QueueCount - 1) = {Move, false, x, y, CurrentHost().Now()};
  } else if (QueueCount < QueueSize) {
    Enqueue({Move, false, x, y, CurrentHost().Now()});
  }
}

void HostWheel(int notches) { Wheel = std::clamp(Wheel + notches, -128, 127); }

void HostButton(int button, bool down) {
  if (button < 0 || button > 2 || QueueCount == QueueSize) return;
  Enqueue({static_cast<uint8_t>(1 << button), down, 0, 0, CurrentHost().Now()});
  ButtonChangesCame++;
}

// Changes of different buttons apply together, so two buttons pressed at once are seen as
// both and never one alone first; a second change of a button already changed waits for the
// next retrace, so a press and release within one retrace is still seen pressed. A move waits
// for the next retrace too once a button changed, so the program sees the change where it
// came. A change that came after the retrace started (announced late, after a long idle) waits
// for the next one.
void ApplyQueuedButtons(uint64_t retraceStart) {
  uint8_t changed = 0;
  while (QueueCount > 0 && Queue[QueueHead].at <= retraceStart) {
    const Change& c = Queue[QueueHead];
    if (c.bit == Move ? changed != 0 : (changed & c.bit) != 0) break;
    if (c.bit == Move) {
      X = c.x;
      Y = c.y;
      Clamp();
    } else {
      changed |= c.bit;
      Buttons = c.down ? (Buttons | c.bit) : (Buttons & ~c.bit);
      ButtonChangesApplied++;
    }
    QueueHead = (QueueHead + 1) % QueueSize;
    QueueCount--;
  }
}

uint64_t ButtonChangesSoFar() { return ButtonChangesCame; }
bool ButtonChangesAppliedUpTo(uint64_t n) { return ButtonChangesApplied >= n; }

bool ButtonsQueued() { return QueueCount > 0; }

bool PointerVisible() { return Level == 0; }
int PointerX() { return X; }
int PointerY() { return Y; }
int VisibilityLevel() { return Level; }

}  // namespace pc
