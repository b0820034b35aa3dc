// The mouse driver behind interrupt 33h: functions 0, 1, 2, 3, 4, 7 and 8, with the driver's
// visibility level, limits, position in screen pixels and buttons. The host moves the pointer
// and queues button changes, applied at retrace starts so that a short tap is still seen; the
// moves that follow a waiting change wait behind it.
#pragma once
#include <cstdint>

namespace pc {

struct MouseRegisters {
  uint16_t ax, bx, cx, dx;
};

void MouseDriverReset();
void MouseInterrupt(MouseRegisters& regs);

// Host side.
void HostPointerTo(int x, int y);           // screen pixels; the driver clamps to its limits
void HostButton(int button, bool down);     // 0 left, 1 right, 2 middle; queued
// Notches of the wheel, toward the user positive; function 3 hands them over in BH (as the
// wheel drivers of the PC do) and counts them from 0 again.
void HostWheel(int notches);
// At a retrace start: the changes queued by then, up to a button's second or a move after one.
void ApplyQueuedButtons(uint64_t retraceStart);
bool ButtonsQueued();       // changes wait for the next retrace start
// Button changes that came so far; whether the first n of them have reached the program. The
// keyboard holds a key behind the changes that came before it, so both keep their order.
uint64_t ButtonChangesSoFar();
bool ButtonChangesAppliedUpTo(uint64_t n);

// What the backend needs to draw the pointer over a shown frame.
bool PointerVisible();
int PointerX();
int PointerY();
int VisibilityLevel();  // 0 visible, negative hidden

}  // namespace pc
