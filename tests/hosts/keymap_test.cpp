// Host keys, modifiers and typed text to BIOS keystrokes and the shift byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/cp437.h"
#include "hosts/headless/headless.h"
#include "pc/keyboard.h"
#include "hosts/keymap.h"
#include "hosts/web/web_keys.h"

using pc::HostKey;

namespace {

// Modifiers as letters: S/s left/right Shift, C/c left/right Ctrl, A left Alt, G AltGr
// (right Alt), N Num Lock, K Caps Lock, L Scroll Lock.
pc::HostMods Mods(const char* flags) {
  // One letter sets one flag and the order of letters has no effect, so "AN" is left Alt with Num
  // Lock on and "" leaves the modifiers as constructed.
  pc::HostMods m;
  for (const char* f = flags; *f; f++) {
    switch (*f) {
      case 'S': m.leftShift = true; break;
      case 's': m.rightShift = true; break;
      case 'C': m.leftCtrl = true; break;
      case 'c': m.rightCtrl = true; break;
      case 'A': m.leftAlt = true; break;
      case 'G': m.rightAlt = true; break;
      case 'N': m.numLock = true; break;
      case 'K': m.capsLock = true; break;
      case 'L': m.scrollLock = true; break;
      // ADD_FAILURE marks the test failed but does not leave the function, so the letters after an
      // unknown one are still applied.
      default: ADD_FAILURE() << "unknown modifier " << *f;
    }
  }
  return m;
}

// The keymap and the keystroke queue are shared by all the tests here, so each begins from a
// reset. The Insert test, for one, relies on the Insert bit being off when it starts.
void Start() {
  pc::headless::Start();
  pc::KeymapReset();
}

// The waiting keystrokes as "ch/scan" in hex, space separated.
std::string Drain() {
  std::string out;
  // Reading removes the keystrokes, so a second call reports only what arrived after the first.
  // The tests use this to check that nothing has been typed yet and then carry on.
  while (pc::BiosKeyWaiting()) {
    pc::Keystroke k = pc::BiosReadKey();
    char buf[16];
    // The separator goes in front of every keystroke but the first, so a single one compares equal
    // to a plain "61/1E".
    std::snprintf(buf, sizeof buf, "%s%02X/%02X", out.empty() ? "" : " ", k.ch, k.scan);
    out += buf;
  }
  return out;
}

// How many keystrokes wait, read out.
int CountWaiting() {
  // Counting empties the queue, and keystrokes held back beyond the type-ahead buffer are counted
  // too as the reading goes on.
  int n = 0;
  for (; pc::BiosKeyWaiting(); n++) pc::BiosReadKey();
  return n;
}

// One key press as a host reports it: modifiers, the key, the text it typed (if any).
struct Press {
  const char* mods;
  HostKey key;
  // What the layout prints on the key, which can differ from the key's US position; 0 for keys
  // that stand for no character. With Ctrl it picks the character code: key Y labelled z gives 1A,
  // the 26th letter, with the scan code 15 of key Y.
  char32_t label;
  const char* text;  // nullptr: the host typed nothing
  // The whole output of Drain; "" means the press must give no keystroke at all.
  const char* expect;
};

// The order is that of a real host: modifiers first, because the key is translated under them,
// then the key, then its text, which is paired with the key before it.
std::string Translate(const Press& p) {
  Start();
  pc::KeymapMods(Mods(p.mods));
  pc::KeymapKeyDown(p.key, p.label, false);
  // A host that typed nothing makes no text call, which is a different case from a call with text.
  if (p.text) pc::KeymapText(p.text);
  // The end of the batch settles a key that got no text. Right Alt+F depends on it: only without a
  // character is it known to be Alt+F, 00/21.
  pc::KeymapEndOfEvents();
  return Drain();
}

// Keys without a character give 00 and a scan code that carries the modifier. F1 to F10 run 3B to
// 44 plain, 54 to 5D with Shift, 5E to 67 with Ctrl and 68 to 71 with Alt, while F11 and F12 lie
// apart at 85 to 8C. Alt with the digits 1 to 0 runs from 78 to 81.
const Press Presses[] = {
    {"", HostKey::A, U'a', "a", "61/1E"},
    {"S", HostKey::A, U'a', "A", "41/1E"},
    {"K", HostKey::A, U'a', "A", "41/1E"},
    {"", HostKey::Digit1, U'1', "1", "31/02"},
    {"", HostKey::Space, U' ', " ", "20/39"},
    {"C", HostKey::A, U'a', nullptr, "01/1E"},
    {"c", HostKey::Z, U'z', nullptr, "1A/2C"},
    {"CS", HostKey::M, U'm', nullptr, "0D/32"},
    {"C", HostKey::A, U'a', "a", "01/1E"},                // text behind a Ctrl combination is not typed
    {"C", HostKey::Y, U'z', nullptr, "1A/15"},           // German: the key labelled Z
    {"C", HostKey::Z, U'y', nullptr, "19/2C"},           // German: the key labelled Y
    {"C", HostKey::LeftBracket, U'[', nullptr, "1B/1A"},
    {"C", HostKey::Minus, U'-', nullptr, "1F/0C"},
    {"C", HostKey::Digit2, U'2', nullptr, "00/03"},
    {"C", HostKey::Digit1, U'1', nullptr, ""},
    {"A", HostKey::X, U'x', "x", "00/2D"},
    {"AS", HostKey::F, U'f', "F", "00/21"},
    {"A", HostKey::Digit1, U'1', "1", "00/78"},
    {"A", HostKey::Digit0, U'0', "0", "00/81"},
    {"A", HostKey::Space, U' ', " ", "20/39"},
    {"G", HostKey::Q, U'q', "@", "40/10"},               // AltGr characters of a German keyboard
    {"G", HostKey::Digit7, U'7', "{", "7B/08"},
    {"G", HostKey::Digit0, U'0', "}", "7D/0B"},
    {"G", HostKey::Minus, U'ß', "\\", "5C/0C"},
    {"G", HostKey::NonUsBackslash, U'<', "|", "7C/56"},
    {"G", HostKey::RightBracket, U'+', "~", "7E/1B"},
    {"CG", HostKey::Digit8, U'8', "[", "5B/09"},         // AltGr reported with left Ctrl
    {"G", HostKey::E, U'e', "\u20AC", ""},               // euro: not in the code page, and not Alt+E
    {"G", HostKey::F, U'f', nullptr, "00/21"},           // right Alt without a character is Alt
    {"", HostKey::Enter, 0, nullptr, "0D/1C"},
    {"C", HostKey::Enter, 0, nullptr, "0A/1C"},
    {"", HostKey::KpEnter, 0, nullptr, "0D/1C"},
    {"", HostKey::Backspace, 0, nullptr, "08/0E"},
    {"", HostKey::Escape, 0, nullptr, "1B/01"},
    {"", HostKey::Tab, 0, nullptr, "09/0F"},
    {"S", HostKey::Tab, 0, nullptr, "00/0F"},
    {"", HostKey::F1, 0, nullptr, "00/3B"},
    {"s", HostKey::F1, 0, nullptr, "00/54"},
    {"C", HostKey::F1, 0, nullptr, "00/5E"},
    {"A", HostKey::F1, 0, nullptr, "00/68"},
    {"", HostKey::F10, 0, nullptr, "00/44"},
    {"S", HostKey::F10, 0, nullptr, "00/5D"},
    {"C", HostKey::F10, 0, nullptr, "00/67"},
    {"A", HostKey::F10, 0, nullptr, "00/71"},
    {"", HostKey::F11, 0, nullptr, "00/85"},
    {"S", HostKey::F11, 0, nullptr, "00/87"},
    {"C", HostKey::F11, 0, nullptr, "00/89"},
    {"A", HostKey::F11, 0, nullptr, "00/8B"},
    {"", HostKey::F12, 0, nullptr, "00/86"},
    {"s", HostKey::F12, 0, nullptr, "00/88"},
    {"c", HostKey::F12, 0, nullptr, "00/8A"},
    {"A", HostKey::F12, 0, nullptr, "00/8C"},
    {"", HostKey::Home, 0, nullptr, "00/47"},
    {"", HostKey::Up, 0, nullptr, "00/48"},
    {"S", HostKey::PageUp, 0, nullptr, "00/49"},
    {"", HostKey::Left, 0, nullptr, "00/4B"},
    {"", HostKey::Right, 0, nullptr, "00/4D"},
    {"", HostKey::End, 0, nullptr, "00/4F"},
    {"", HostKey::Down, 0, nullptr, "00/50"},
    {"", HostKey::PageDown, 0, nullptr, "00/51"},
    {"", HostKey::Delete, 0, nullptr, "00/53"},
    {"C", HostKey::Left, 0, nullptr, "00/73"},
    {"C", HostKey::Right, 0, nullptr, "00/74"},
    {"C", HostKey::End, 0, nullptr, "00/75"},
    {"C", HostKey::PageDown, 0, nullptr, "00/76"},
    {"C", HostKey::Home, 0, nullptr, "00/77"},
    {"C", HostKey::PageUp, 0, nullptr, "00/84"},
    {"C", HostKey::Up, 0, nullptr, "00/8D"},
    {"C", HostKey::Down, 0, nullptr, "00/91"},
    {"C", HostKey::Insert, 0, nullptr, "00/92"},
    {"C", HostKey::Delete, 0, nullptr, "00/93"},
    {"A", HostKey::Up, 0, nullptr, "00/98"},
    {"A", HostKey::Left, 0, nullptr, "00/9B"},
    {"A", HostKey::Right, 0, nullptr, "00/9D"},
    {"A", HostKey::Down, 0, nullptr, "00/A0"},
    {"N", HostKey::Kp7, 0, "7", "37/47"},
    {"", HostKey::Kp7, 0, nullptr, "00/47"},
    {"NS", HostKey::Kp7, 0, nullptr, "00/47"},           // Shift undoes Num Lock
    {"", HostKey::Kp7, 0, "7", "37/47"},                 // the host's text decides, whatever its lock light says
    {"C", HostKey::Kp7, 0, nullptr, "00/77"},
    {"", HostKey::Kp5, 0, nullptr, ""},
    {"", HostKey::Kp0, 0, nullptr, "00/52"},
    {"N", HostKey::KpMultiply, 0, "*", "2A/37"},
    {"", HostKey::LeftShift, 0, nullptr, ""},
};

TEST(Keymap, KeyPressesGiveTheBiosKeystroke) {
  for (const Press& p : Presses) {
    // The rows do not affect each other, since Translate resets first, and EXPECT lets the rest
    // run after a mismatch. The modifiers, key number and text identify the row that failed.
    EXPECT_EQ(Translate(p), p.expect) << "mods \"" << p.mods << "\" key " << static_cast<int>(p.key)
                                << " text " << (p.text ? p.text : "(none)");
  }
}

// German characters depend on the full code page table.
const Press GermanPresses[] = {
    {"", HostKey::Apostrophe, U'ä', "ä", "84/28"},
    {"", HostKey::Semicolon, U'ö', "ö", "94/27"},
    {"", HostKey::LeftBracket, U'ü', "ü", "81/1A"},
    {"S", HostKey::Apostrophe, U'ä', "Ä", "8E/28"},
    {"S", HostKey::Semicolon, U'ö', "Ö", "99/27"},
    {"S", HostKey::LeftBracket, U'ü', "Ü", "9A/1A"},
    {"", HostKey::Minus, U'ß', "ß", "E1/0C"},
    {"S", HostKey::Digit3, U'3', "§", "15/04"},
    {"S", HostKey::Grave, U'^', "°", "F8/29"},
    {"G", HostKey::M, U'm', "µ", "E6/32"},
    {"G", HostKey::Digit2, U'2', "²", "FD/03"},
};

TEST(Keymap, GermanCharactersTypeTheirCodePageBytes) {
  uint8_t probe;
  // One character stands for the whole table: if ä has no byte, the test is skipped and ends here
  // instead of failing on every row. The byte put in probe is not looked at.
  if (!pc::UnicodeToCp437(U'ä', probe)) GTEST_SKIP() << "code page 437 table not present";
  for (const Press& p : GermanPresses) EXPECT_EQ(Translate(p), p.expect) << p.text;
}

// The keystroke takes its character from the text and its scan code from the key that completed
// it: 5E is ^ and 39 is the space bar, not the 29 of the dead key.
TEST(Keymap, DeadKeyTypesNothingUntilTheKeyThatCompletesIt) {
  Start();
  pc::KeymapKeyDown(HostKey::Grave, U'^', false);
  pc::KeymapEndOfEvents();
  EXPECT_EQ(Drain(), "");
  pc::KeymapKeyDown(HostKey::Space, U' ', false);
  pc::KeymapText("^");
  pc::KeymapEndOfEvents();
  EXPECT_EQ(Drain(), "5E/39");
}

// 78 is the code of x, and the scan code is 00 because no key press is waiting to be paired with
// the text.
TEST(Keymap, TextWithoutAKeyIsOneKeystrokeWithoutScanCode) {
  Start();
  pc::KeymapText("x");
  pc::KeymapEndOfEvents();
  EXPECT_EQ(Drain(), "78/00");
}

// The batch ends only once, after all the events, so the pairing must come from their order. F1
// has no text and must neither take the b that follows nor lose its place between the letters. A
// repeat with text types like a press.
TEST(Keymap, KeysAndTextsInOneBatchPairUp) {
  Start();
  pc::KeymapKeyDown(HostKey::A, U'a', false);
  pc::KeymapText("a");
  pc::KeymapKeyDown(HostKey::F1, 0, false);
  pc::KeymapKeyDown(HostKey::B, U'b', false);
  pc::KeymapText("b");
  pc::KeymapKeyDown(HostKey::B, U'b', true);
  pc::KeymapText("b");
  pc::KeymapEndOfEvents();
  EXPECT_EQ(Drain(), "61/1E 00/3B 62/30 62/30");
}

TEST(Keymap, AltWithKeypadDigitsTypesTheCodeOnRelease) {
  Start();
  pc::KeymapMods(Mods("AN"));
  // Only the first element names its type; the braced pairs after it take the same one.
  for (auto [key, text] : {std::pair{HostKey::Kp2, "2"}, {HostKey::Kp1, "1"}, {HostKey::Kp9, "9"}}) {
    pc::KeymapKeyDown(key, 0, false);
    // The host still reports the digits as text, and they must not be typed on their own while Alt
    // is down.
    pc::KeymapText(text);
  }
  pc::KeymapEndOfEvents();
  EXPECT_EQ(Drain(), "");
  // Leaving out A is the release of Alt, and that change alone delivers the character: 219 in
  // decimal is DB in hex, with scan code 00 since no single key made it.
  pc::KeymapMods(Mods("N"));
  EXPECT_EQ(Drain(), "DB/00");
}

TEST(Keymap, EachInsertPressTogglesTheInsertBitButRepeatsDoNot) {
  Start();
  pc::KeymapKeyDown(HostKey::Insert, 0, false);
  EXPECT_EQ(pc::BiosShiftState(), pc::InsertOn);
  // The third argument marks a repeat. It leaves the bit as it was but still gives a keystroke,
  // which is why three 00/52 are expected below for two real presses.
  pc::KeymapKeyDown(HostKey::Insert, 0, true);
  EXPECT_EQ(pc::BiosShiftState(), pc::InsertOn);
  pc::KeymapKeyDown(HostKey::Insert, 0, false);
  EXPECT_EQ(pc::BiosShiftState(), 0);
  pc::KeymapMods(Mods("N"));
  pc::KeymapKeyDown(HostKey::Kp0, 0, false);  // the keypad's Ins, under Num Lock a digit
  pc::KeymapText("0");
  // Comparing the whole byte shows two things at once: Num Lock is on, and the keypad's 0 has not
  // switched Insert back on.
  EXPECT_EQ(pc::BiosShiftState(), pc::NumLockOn);
  EXPECT_EQ(Drain(), "00/52 00/52 00/52 30/52");
}

// Fifty key events while the program reads nothing: what is typed is held for it, but a key
// held down stops repeating into a full buffer, as on a PC.
TEST(Keymap, RepeatsOfAHeldKeyAreDroppedWhenTheBufferIsFullWhileTypingIsHeld) {
  struct Case {
    const char* name;
    HostKey key;
    char32_t label;
    const char* text;  // what the host types with each press, nullptr for none
    // With false, the same fifty events count as separate presses and none may be lost.
    bool repeats;      // the presses after the first are the key's repeats
    int kept;
  } cases[] = {
      {"a letter typed fifty times", HostKey::A, U'a', "a", false, 50},
      {"a letter held down", HostKey::A, U'a', "a", true, pc::TypeAheadSize},
      {"an arrow key held down", HostKey::Right, 0, nullptr, true, pc::TypeAheadSize},
      {"an arrow key pressed fifty times", HostKey::Right, 0, nullptr, false, 50},
  };
  for (const Case& c : cases) {
    Start();
    for (int n = 0; n < 50; n++) {
      // The first event is a press even for a held key; only those after it are marked as repeats.
      pc::KeymapKeyDown(c.key, c.label, c.repeats && n > 0);
      if (c.text) pc::KeymapText(c.text);
      pc::KeymapEndOfEvents();
    }
    EXPECT_EQ(CountWaiting(), c.kept) << c.name;
  }
  Start();
  // No key is involved, so nothing here counts as a repeat and all fifty characters must be kept.
  pc::KeymapText(std::string(50, 'x'));  // text without a key: a paste
  EXPECT_EQ(CountWaiting(), 50);
}

TEST(Keymap, ShiftByteFollowsEveryModifierChange) {
  struct Case {
    const char* mods;
    uint8_t shift;
  };
  // The two Shifts have a bit each, but both Ctrl keys share 04 and both Alt keys share 08. The
  // last row adds up all seven bits: 01+02+04+08+10+20+40 = 7F.
  const Case cases[] = {
      {"", 0x00},  {"s", 0x01}, {"S", 0x02}, {"C", 0x04}, {"c", 0x04},
      {"A", 0x08}, {"G", 0x08}, {"L", 0x10}, {"N", 0x20}, {"K", 0x40},
      {"SsCANKL", 0x7F},
  };
  // There is no reset between the rows, so each call must also clear what the row before had set:
  // going from "s" to "S" has to give 02, not 03.
  Start();
  for (const Case& c : cases) {
    pc::KeymapMods(Mods(c.mods));
    EXPECT_EQ(pc::BiosShiftState(), c.shift) << c.mods;
  }
  // Modifiers and locks change only the shift byte; pressing and releasing them, Alt included,
  // types nothing.
  EXPECT_EQ(Drain(), "");
}

}  // namespace

// The browser's key events (KeyboardEvent.code and key) through the same tables: the
// keystrokes a German or US layout gives, as the page hands them over.
TEST(WebKeys, KeyEventsGiveTheDesktopsKeystrokes) {
  struct Case {
    const char* what;
    pc::HostMods mods;
    // The code names the key's position, and key holds either the character it typed or a name
    // such as "Home". Position KeyY with character z therefore gives 7A/15.
    const char* code;
    const char* key;
    const char* keystrokes;
  };
  // No case sets Num Lock, so for Numpad7 it is the key string that decides: "7" gives 37/47 and
  // "Home" gives 00/47.
  pc::HostMods none, shift, ctrl, altGr, alt;
  shift.leftShift = true;
  ctrl.leftCtrl = true;
  altGr.rightAlt = true;
  alt.leftAlt = true;
  const Case cases[] = {
      {"a letter", none, "KeyA", "a", "61/1E"},
      {"a capital", shift, "KeyA", "A", "41/1E"},
      {"German z on the US Y key", none, "KeyY", "z", "7A/15"},
      {"German Ctrl+Z: the layout's letter picks the code", ctrl, "KeyY", "z", "1A/15"},
      {"Ctrl+letter", ctrl, "KeyS", "s", "13/1F"},
      {"umlaut", none, "Semicolon", "\xC3\xB6", "94/27"},
      {"sharp s", none, "Minus", "\xC3\x9F", "E1/0C"},
      {"AltGr+Q is @ on a German layout", altGr, "KeyQ", "@", "40/10"},
      {"AltGr+M is µ on a German layout", altGr, "KeyM", "\xC2\xB5", "E6/32"},
      {"Alt+letter", alt, "KeyX", "x", "00/2D"},
      {"a dead key types nothing yet", none, "Equal", "Dead", ""},
      {"Enter", none, "Enter", "Enter", "0D/1C"},
      {"a function key", none, "F1", "F1", "00/3B"},
      {"Shift+F1", shift, "F1", "F1", "00/54"},
      {"an arrow", none, "ArrowLeft", "ArrowLeft", "00/4B"},
      {"the space bar", none, "Space", " ", "20/39"},
      {"a keypad digit under Num Lock", none, "Numpad7", "7", "37/47"},
      {"the keypad without Num Lock", none, "Numpad7", "Home", "00/47"},
      {"Delete is no character", none, "Delete", "Delete", "00/53"},
      {"a lock key alone", none, "CapsLock", "CapsLock", ""},
      {"a key the tables do not know", none, "MediaPlayPause", "MediaPlayPause", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::headless::Start();
    pc::KeymapReset();
    pc::KeymapMods(c.mods);
    // This one call takes the place of key, text and end of batch, so the keystroke must be
    // waiting as soon as it returns.
    pc::web::WebKeyDown(c.code, c.key, false);
    EXPECT_EQ(Drain(), c.keystrokes);
  }
}

TEST(WebKeys, LocksReachTheShiftByte) {
  pc::headless::Start();
  pc::KeymapReset();
  pc::HostMods m;
  m.capsLock = true;
  m.numLock = true;
  pc::KeymapMods(m);
  // The mask leaves just the two lock bits, and both must be set for the values to match. No key
  // press is needed for the locks to show.
  EXPECT_EQ(pc::BiosShiftState() & (pc::CapsLockOn | pc::NumLockOn), pc::CapsLockOn | pc::NumLockOn);
}
