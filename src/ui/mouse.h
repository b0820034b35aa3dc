// The program's mouse layer: one register block and the driver calls built on it.
#pragma once
#include <cstdint>

struct MouseRegisterBlock {
  uint16_t AX, BX, CX, DX;
};
extern MouseRegisterBlock MouseRegs;

void CallMouse();
void MouseReset();
void MouseShow();
void MouseHide();
uint8_t MouseButtons();  // bit 0 left, bit 1 right, bit 2 middle
// Wheel notches (toward the user positive) the driver reported since the last call; every look
// at the buttons collects them.
int MouseWheel();
void MousePos(int& x, int& y);
// Position and buttons of one and the same look at the driver.
uint8_t MouseSample(int& x, int& y);
void MouseMoveTo(int x, int y);
void MouseLimits(int minX, int minY, int maxX, int maxY);
// Waits until no button is held, so the press that ended a wait is not taken twice.
void WaitForRelease();
// True while the pointer is strictly inside the rectangle and the buttons equal button.
bool MouseClickIn(int x1, int y1, int x2, int y2, uint8_t button);
