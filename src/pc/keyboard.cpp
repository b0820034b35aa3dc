// Type-ahead buffer and shift byte of the BIOS keyboard, and the keys the host holds back
// while the buffer is full: a paste or a burst of typing is fed on as the program reads, so
// none of it is lost, while the buffer keeps its size and rules. A key that comes behind a
// mouse button change waits for it the same way, so the program sees the two in their order.
#include "pc/keyboard.h"

#include "pc/clock.h"
#include "pc/mouse_driver.h"

namespace pc {

namespace {
Keystroke Buffer[TypeAheadSize];  // ring of waiting keystrokes
int Head = 0;                     // next to read
int Count = 0;                    // waiting keystrokes
uint8_t Shift = 0;                // service 02h byte

struct HeldKey {
  Keystroke key;
  uint64_t behind;  // button changes that came before it
};
HeldKey Held[HeldKeysMax];  // ring of keystrokes that came while the buffer was full or a
                            // button change waited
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

// The oldest held key goes on once the buffer has room and the button changes before it are
// through.
static void FeedHeld() {
  while (HeldCount > 0 && Count < TypeAheadSize && ButtonChangesAppliedUpTo(Held[HeldHead].behind)) {
    Enqueue(Held[HeldHead].key);
    HeldHead = (HeldHead + 1) % HeldKeysMax;
    HeldCount--;
  }
}

// A key that comes while others are held waits behind them, so the order stays as typed.
void PushKeystroke(Keystroke k) {
  uint64_t behind = ButtonChangesSoFar();
  if (Count < TypeAheadSize && HeldCount == 0 && ButtonChangesAppliedUpTo(behind)) return Enqueue(k);
  if (HeldCount == HeldKeysMax) return;  // beyond any paste a user makes: dropped
  Held[(HeldHead + HeldCount) % HeldKeysMax] = {k, behind};
  HeldCount++;
}

// Room counts the held keys too, so repeats never pile up behind a full buffer.
void PushRepeatedKeystroke(Keystroke k) {
  if (Count + HeldCount < TypeAheadSize) PushKeystroke(k);
}

void SetShiftState(uint8_t state) { Shift = state; }

bool BiosKeyWaiting() {
  PollHost();
  FeedHeld();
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
