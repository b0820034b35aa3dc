// Interrupt 33h calls through the shared register block.
#include "ui/mouse.h"

#include "pc/mouse_driver.h"

// Each call loads MouseRegs, runs the driver interrupt and leaves the answer in the same block, so
// results must be read before the next call overwrites them. Button and position queries also add
// up wheel notches, which wait here until MouseWheel takes them.
MouseRegisterBlock MouseRegs;

void CallMouse() {
  pc::MouseRegisters r{MouseRegs.AX, MouseRegs.BX, MouseRegs.CX, MouseRegs.DX};
  pc::MouseInterrupt(r);
  MouseRegs = {r.ax, r.bx, r.cx, r.dx};
}

static void Call(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  MouseRegs.AX = ax;
  MouseRegs.CX = cx;
  MouseRegs.DX = dx;
  CallMouse();
}

namespace {
int WheelNotches = 0;  // reported by the driver and not yet taken
}  // namespace

void MouseReset() {
  WheelNotches = 0;
  Call(0);
  Call(4, 0, 0);
}

void MouseShow() { Call(1); }
void MouseHide() { Call(2); }

// Function 3, with the wheel's notches in BH kept for MouseWheel.
static void CallState() {
  Call(3);
  // BH is a signed byte: BX = 0xFF01 adds -1 while BL still says left button. Without the cast it
  // would add 255.
  WheelNotches += static_cast<int8_t>(MouseRegs.BX >> 8);
}

uint8_t MouseButtons() {
  CallState();
  return static_cast<uint8_t>(MouseRegs.BX & 0xFF);
}

int MouseWheel() {
  int n = WheelNotches;
  WheelNotches = 0;
  return n;
}

void MousePos(int& x, int& y) {
  CallState();
  x = MouseRegs.CX;
  y = MouseRegs.DX;
}

uint8_t MouseSample(int& x, int& y) {
  MousePos(x, y);
  // BX still holds the answer to the call MousePos made, so buttons and position belong together.
  return static_cast<uint8_t>(MouseRegs.BX & 0xFF);
}

void MouseMoveTo(int x, int y) { Call(4, static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }

void MouseLimits(int minX, int minY, int maxX, int maxY) {
  Call(7, static_cast<uint16_t>(minX), static_cast<uint16_t>(maxX));
  Call(8, static_cast<uint16_t>(minY), static_cast<uint16_t>(maxY));
}

void WaitForRelease() {
  while (MouseButtons() != 0) {
  }
}

bool MouseClickIn(int x1, int y1, int x2, int y2, uint8_t button) {
  int x, y;
  MousePos(x, y);
  if (!(x1 < x && x < x2 && y1 < y && y < y2)) return false;
  // Equality, not a bit test: with left and right held (3), asking for 1 gives false.
  return MouseButtons() == button;
}
