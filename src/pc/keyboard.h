// The BIOS keyboard: a type-ahead buffer of keystrokes (character code and scan code) and the
// shift-state byte, filled by the host backend and read through the two BIOS services. What
// the full buffer cannot take, the host holds and feeds on as the program reads.
#pragma once
#include <cstdint>

namespace pc {

constexpr int TypeAheadSize = 32;
constexpr int HeldKeysMax = 8192;  // keystrokes held for a full buffer: more than a full canvas

// Shift-state bits as service 02h reports them.
constexpr uint8_t ShiftRight = 0x01, ShiftLeft = 0x02, ShiftCtrl = 0x04, ShiftAlt = 0x08;
constexpr uint8_t ScrollLockOn = 0x10, NumLockOn = 0x20, CapsLockOn = 0x40, InsertOn = 0x80;

struct Keystroke {
  uint8_t ch;    // character code, 0 for a key without one
  uint8_t scan;  // PC scan code
};

void KeyboardReset();
// Host side: a keystroke joins the buffer, or is held while the buffer is full (dropped only
// when the hold is full too); the shift byte is replaced.
void PushKeystroke(Keystroke k);
// A key's typematic repeat joins the buffer only where there is room, as on a PC: a key held
// down must not run on with repeats that piled up while the program was busy.
void PushRepeatedKeystroke(Keystroke k);
void SetShiftState(uint8_t state);

// Service 01h: is a keystroke waiting? (a poll)
bool BiosKeyWaiting();
// Service 00h: takes the next keystroke, waiting for one.
Keystroke BiosReadKey();
// Service 02h.
uint8_t BiosShiftState();

}  // namespace pc
