// Type-ahead buffer and shift byte of the BIOS keyboard.
#include "platform/keyboard.h"

#include "platform/clock.h"

namespace pc {

namespace {
Keystroke Buffer[TypeAheadSize];  // ring of waiting keystrokes
int Head = 0;                     // next to read
int Count = 0;                    // waiting keystrokes
uint8_t Shift = 0;                // service 02h byte
}  // namespace

void KeyboardReset() {
  Head = 0;
  Count = 0;
  Shift = 0;
}

void PushKeystroke(Keystroke k) {
  if (Count == TypeAheadSize) return;  // a full BIOS buffer drops the key
  Buffer[(Head + Count) % TypeAheadSize] = k;
  Count++;
}

void SetShiftState(uint8_t state) { Shift = state; }

bool BiosKeyWaiting() {
  PollHost();
  bool waiting = Count > 0;
  NotePoll(waiting);
  return waiting;
}

Keystroke BiosReadKey() {
  while (!BiosKeyWaiting()) {
  }
  Keystroke k = Buffer[Head];
  Head = (Head + 1) % TypeAheadSize;
  Count--;
  return k;
}

uint8_t BiosShiftState() { return Shift; }

}  // namespace pc
