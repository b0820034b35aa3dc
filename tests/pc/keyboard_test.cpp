// The BIOS keyboard buffer and the keys the host holds back while it is full.
#include <gtest/gtest.h>

#include "hosts/headless/headless.h"
#include "pc/keyboard.h"

namespace {
pc::Keystroke Nth(int n) { return {static_cast<uint8_t>(n % 256), static_cast<uint8_t>(n / 256)}; }

// How many keystrokes come out, and whether they came in the order n = 0, 1, 2...
int DrainInOrder(bool& inOrder) {
  int n = 0;
  inOrder = true;
  while (pc::BiosKeyWaiting()) {
    pc::Keystroke k = pc::BiosReadKey();
    if (k.ch != Nth(n).ch || k.scan != Nth(n).scan) inOrder = false;
    n++;
  }
  return n;
}
}  // namespace

TEST(Keyboard, KeysBeyondTheBufferAreHeldAndComeOutInOrder) {
  struct Case {
    int pushed, out;
  } cases[] = {
      {1, 1},
      {pc::TypeAheadSize, pc::TypeAheadSize},
      {pc::TypeAheadSize + 1, pc::TypeAheadSize + 1},
      {62, 62},
      {pc::HeldKeysMax + pc::TypeAheadSize, pc::HeldKeysMax + pc::TypeAheadSize},
      {pc::HeldKeysMax + pc::TypeAheadSize + 5, pc::HeldKeysMax + pc::TypeAheadSize},
  };
  for (const Case& c : cases) {
    pc::headless::Start();
    for (int n = 0; n < c.pushed; n++) pc::PushKeystroke(Nth(n));
    bool inOrder;
    EXPECT_EQ(DrainInOrder(inOrder), c.out) << c.pushed << " pushed";
    EXPECT_TRUE(inOrder) << c.pushed << " pushed";
  }
}

TEST(Keyboard, AKeyTypedWhileOthersAreHeldWaitsBehindThem) {
  pc::headless::Start();
  for (int n = 0; n < pc::TypeAheadSize + 3; n++) pc::PushKeystroke(Nth(n));
  pc::BiosReadKey();
  pc::BiosReadKey();  // room for two, taken by two of the three held
  pc::PushKeystroke(Nth(pc::TypeAheadSize + 3));
  int n = 2;
  while (pc::BiosKeyWaiting()) {
    pc::Keystroke k = pc::BiosReadKey();
    EXPECT_EQ(k.ch, Nth(n).ch) << "key " << n;
    n++;
  }
  EXPECT_EQ(n, pc::TypeAheadSize + 4);
}

TEST(Keyboard, ResetForgetsHeldKeys) {
  pc::headless::Start();
  for (int n = 0; n < pc::TypeAheadSize + 10; n++) pc::PushKeystroke(Nth(n));
  pc::KeyboardReset();
  EXPECT_FALSE(pc::BiosKeyWaiting());
  pc::PushKeystroke(Nth(7));
  EXPECT_EQ(pc::BiosReadKey().ch, 7);
  EXPECT_FALSE(pc::BiosKeyWaiting());
}
