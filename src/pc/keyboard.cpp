// Type-ahead buffer and shift byte of the BIOS keyboard, and the keys the host holds back
// while the buffer is full: a paste or a burst of typing is fed on as the program reads, so
// none of it is lost, while the buffer keeps its size and rules.
#include "pc/keyboard.h"

#include "pc/clock.h"

namespace pc {

namespace {
Keystroke Buffer[TypeAheadSize];  // ring of waiting keystrokes
int Head = 0;                     // next to read
int Count = 0;                    // waiting keystrokes
uint8_t Shift = 0;                // service 02h byte

Keystroke Held[HeldKeysMax];  // ring of keystrokes that came while the buffer was full
int HeldHead = 0;             // oldest held
int HeldCount = 0;            // held keystrokes
}  // namespace

void KeyboardReset() {
  Head = Count = 0;
  HeldHead = HeldCount = 0;
  Shift = 0;
}

static void Enqueue(Keystroke k) {
  Buffer[(Head + Count) % TypeAheadSize] = k;
  Count++;
}

// A key that comes while others are held waits behind them, so the order stays as typed.
void PushKeystroke(Keystroke k) {
  if (Count < TypeAheadSize && HeldCount == 0) return Enqueue(k);
  if (HeldCount == HeldKeysMax) return;  // beyond any paste a user makes: dropped
  Held[(HeldHead + HeldCount) % HeldKeysMax] = k;
  HeldCount++;
}

void PushRepeatedKeystroke(Keystroke k) {
  if (Count < TypeAheadSize && HeldCount == 0) Enqueue(k);
}

// The room a read made goes to the oldest held key.
static void FeedHeld() {
  if (HeldCount == 0) return;
  Enqueue(Held[HeldHead]);
  HeldHead = (HeldHead + 1) % HeldKeysMax;
  HeldCount--;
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
  FeedHeld();
  return k;
}

uint8_t BiosShiftState() { return Shift; }

}  // namespace pc
