// Key translation: a table of BIOS codes per physical key (plain, Shift, Ctrl, Alt), the held
// modifiers, and one key press waiting for the text it types. Typed text is authoritative: a
// key that types something becomes that character with the key's scan code.
#include "hosts/keymap.h"

#include <algorithm>

#include "pc/cp437.h"
#include "pc/keyboard.h"

namespace pc {

namespace {
constexpr Keystroke NoKey = {0, 0};  // no keystroke (every real one has a scan code or a character)
constexpr int NoAltNumber = -1;

struct KeyCodes {
  HostKey key;
  uint8_t scan;     // set 1 make code
  bool typing;      // its character comes from the host's text, not from this table
  Keystroke plain, shift, ctrl, alt;
};

// Keys other than letters and the keypad's digit block. A typing key's plain and shifted
// characters come as text, so only its Ctrl and Alt codes are listed.
constexpr KeyCodes Keys[] = {
    {HostKey::Escape, 0x01, false, {0x1B, 0x01}, {0x1B, 0x01}, {0x1B, 0x01}, {0, 0x01}},
    {HostKey::Digit1, 0x02, true, NoKey, NoKey, NoKey, {0, 0x78}},
    {HostKey::Digit2, 0x03, true, NoKey, NoKey, {0x00, 0x03}, {0, 0x79}},
    {HostKey::Digit3, 0x04, true, NoKey, NoKey, NoKey, {0, 0x7A}},
    {HostKey::Digit4, 0x05, true, NoKey, NoKey, NoKey, {0, 0x7B}},
    {HostKey::Digit5, 0x06, true, NoKey, NoKey, NoKey, {0, 0x7C}},
    {HostKey::Digit6, 0x07, true, NoKey, NoKey, {0x1E, 0x07}, {0, 0x7D}},
    {HostKey::Digit7, 0x08, true, NoKey, NoKey, NoKey, {0, 0x7E}},
    {HostKey::Digit8, 0x09, true, NoKey, NoKey, NoKey, {0, 0x7F}},
    {HostKey::Digit9, 0x0A, true, NoKey, NoKey, NoKey, {0, 0x80}},
    {HostKey::Digit0, 0x0B, true, NoKey, NoKey, NoKey, {0, 0x81}},
    {HostKey::Minus, 0x0C, true, NoKey, NoKey, {0x1F, 0x0C}, {0, 0x82}},
    {HostKey::Equals, 0x0D, true, NoKey, NoKey, NoKey, {0, 0x83}},
    {HostKey::Backspace, 0x0E, false, {0x08, 0x0E}, {0x08, 0x0E}, {0x7F, 0x0E}, {0, 0x0E}},
    {HostKey::Tab, 0x0F, false, {0x09, 0x0F}, {0, 0x0F}, {0, 0x94}, {0, 0xA5}},
    {HostKey::LeftBracket, 0x1A, true, NoKey, NoKey, {0x1B, 0x1A}, {0, 0x1A}},
    {HostKey::RightBracket, 0x1B, true, NoKey, NoKey, {0x1D, 0x1B}, {0, 0x1B}},
    {HostKey::Enter, 0x1C, false, {0x0D, 0x1C}, {0x0D, 0x1C}, {0x0A, 0x1C}, {0, 0x1C}},
    {HostKey::Semicolon, 0x27, true, NoKey, NoKey, NoKey, {0, 0x27}},
    {HostKey::Apostrophe, 0x28, true, NoKey, NoKey, NoKey, {0, 0x28}},
    {HostKey::Grave, 0x29, true, NoKey, NoKey, NoKey, {0, 0x29}},
    {HostKey::Backslash, 0x2B, true, NoKey, NoKey, {0x1C, 0x2B}, {0, 0x2B}},
    {HostKey::Comma, 0x33, true, NoKey, NoKey, NoKey, {0, 0x33}},
    {HostKey::Period, 0x34, true, NoKey, NoKey, NoKey, {0, 0x34}},
    {HostKey::Slash, 0x35, true, NoKey, NoKey, NoKey, {0, 0x35}},
    {HostKey::NonUsBackslash, 0x56, true, NoKey, NoKey, NoKey, NoKey},
    {HostKey::Space, 0x39, true, NoKey, NoKey, {0x20, 0x39}, {0x20, 0x39}},
    {HostKey::F1, 0x3B, false, {0, 0x3B}, {0, 0x54}, {0, 0x5E}, {0, 0x68}},
    {HostKey::F2, 0x3C, false, {0, 0x3C}, {0, 0x55}, {0, 0x5F}, {0, 0x69}},
    {HostKey::F3, 0x3D, false, {0, 0x3D}, {0, 0x56}, {0, 0x60}, {0, 0x6A}},
    {HostKey::F4, 0x3E, false, {0, 0x3E}, {0, 0x57}, {0, 0x61}, {0, 0x6B}},
    {HostKey::F5, 0x3F, false, {0, 0x3F}, {0, 0x58}, {0, 0x62}, {0, 0x6C}},
    {HostKey::F6, 0x40, false, {0, 0x40}, {0, 0x59}, {0, 0x63}, {0, 0x6D}},
    {HostKey::F7, 0x41, false, {0, 0x41}, {0, 0x5A}, {0, 0x64}, {0, 0x6E}},
    {HostKey::F8, 0x42, false, {0, 0x42}, {0, 0x5B}, {0, 0x65}, {0, 0x6F}},
    {HostKey::F9, 0x43, false, {0, 0x43}, {0, 0x5C}, {0, 0x66}, {0, 0x70}},
    {HostKey::F10, 0x44, false, {0, 0x44}, {0, 0x5D}, {0, 0x67}, {0, 0x71}},
    {HostKey::F11, 0x57, false, {0, 0x85}, {0, 0x87}, {0, 0x89}, {0, 0x8B}},
    {HostKey::F12, 0x58, false, {0, 0x86}, {0, 0x88}, {0, 0x8A}, {0, 0x8C}},
    {HostKey::Home, 0x47, false, {0, 0x47}, {0, 0x47}, {0, 0x77}, {0, 0x97}},
    {HostKey::Up, 0x48, false, {0, 0x48}, {0, 0x48}, {0, 0x8D}, {0, 0x98}},
    {HostKey::PageUp, 0x49, false, {0, 0x49}, {0, 0x49}, {0, 0x84}, {0, 0x99}},
    {HostKey::Left, 0x4B, false, {0, 0x4B}, {0, 0x4B}, {0, 0x73}, {0, 0x9B}},
    {HostKey::Kp5, 0x4C, false, NoKey, NoKey, {0, 0x8F}, NoKey},
    {HostKey::Right, 0x4D, false, {0, 0x4D}, {0, 0x4D}, {0, 0x74}, {0, 0x9D}},
    {HostKey::End, 0x4F, false, {0, 0x4F}, {0, 0x4F}, {0, 0x75}, {0, 0x9F}},
    {HostKey::Down, 0x50, false, {0, 0x50}, {0, 0x50}, {0, 0x91}, {0, 0xA0}},
    {HostKey::PageDown, 0x51, false, {0, 0x51}, {0, 0x51}, {0, 0x76}, {0, 0xA1}},
    {HostKey::Insert, 0x52, false, {0, 0x52}, {0, 0x52}, {0, 0x92}, {0, 0xA2}},
    {HostKey::Delete, 0x53, false, {0, 0x53}, {0, 0x53}, {0, 0x93}, {0, 0xA3}},
    {HostKey::KpDivide, 0x35, true, NoKey, NoKey, {0, 0x95}, {0, 0xA4}},
    {HostKey::KpMultiply, 0x37, true, NoKey, NoKey, {0, 0x96}, {0, 0x37}},
    {HostKey::KpMinus, 0x4A, true, NoKey, NoKey, {0, 0x8E}, {0, 0x4A}},
    {HostKey::KpPlus, 0x4E, true, NoKey, NoKey, {0, 0x90}, {0, 0x4E}},
    {HostKey::KpEnter, 0x1C, false, {0x0D, 0x1C}, {0x0D, 0x1C}, {0x0A, 0x1C}, {0, 0xA6}},
};

// A..Z in alphabetical order.
constexpr uint8_t LetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The keypad's digit block: a digit under Num Lock, otherwise the grey key it doubles.
struct KeypadKey {
  HostKey key;
  uint8_t scan;
  int digit;        // for a code typed with Alt held; -1 for the decimal point
  HostKey cursor;   // what it is without Num Lock
};
constexpr KeypadKey Keypad[] = {
    {HostKey::Kp7, 0x47, 7, HostKey::Home},   {HostKey::Kp8, 0x48, 8, HostKey::Up},
    {HostKey::Kp9, 0x49, 9, HostKey::PageUp}, {HostKey::Kp4, 0x4B, 4, HostKey::Left},
    {HostKey::Kp5, 0x4C, 5, HostKey::Kp5},    {HostKey::Kp6, 0x4D, 6, HostKey::Right},
    {HostKey::Kp1, 0x4F, 1, HostKey::End},    {HostKey::Kp2, 0x50, 2, HostKey::Down},
    {HostKey::Kp3, 0x51, 3, HostKey::PageDown}, {HostKey::Kp0, 0x52, 0, HostKey::Insert},
    {HostKey::KpPeriod, 0x53, -1, HostKey::Delete},
};

HostMods Mods;               // as last reported by the host
bool InsertOnState = false;  // toggled by each Insert press
bool Waiting = false;        // a typing key went down and its text has not come yet
bool Repeating = false;      // the key that went down last is a typematic repeat
uint8_t WaitingScan = 0;     // that key's scan code
Keystroke Fallback = NoKey;  // what it gives when no text comes (AltGr on a key without a third character)
bool SwallowText = false;    // the last key was a Ctrl/Alt combination: the text it made is not typed
int AltNumber = NoAltNumber;  // code being typed on the keypad with Alt held
}  // namespace

static bool Alt() { return Mods.leftAlt || Mods.rightAlt; }
static bool Ctrl() { return Mods.leftCtrl || Mods.rightCtrl; }
static bool Shift() { return Mods.leftShift || Mods.rightShift; }

static uint8_t ShiftByte() {
  uint8_t s = 0;
  if (Mods.rightShift) s |= ShiftRight;
  if (Mods.leftShift) s |= ShiftLeft;
  if (Ctrl()) s |= ShiftCtrl;
  if (Alt()) s |= ShiftAlt;
  if (Mods.scrollLock) s |= ScrollLockOn;
  if (Mods.numLock) s |= NumLockOn;
  if (Mods.capsLock) s |= CapsLockOn;
  if (InsertOnState) s |= InsertOn;
  return s;
}

// The keystroke of the key that went down last.
static void Push(Keystroke k) {
  if (k.ch == 0 && k.scan == 0) return;
  if (Repeating) {
    PushRepeatedKeystroke(k);
  } else {
    PushKeystroke(k);
  }
}

static void FlushWaiting() {
  if (!Waiting) return;
  Waiting = false;
  Push(Fallback);
}

void KeymapReset() {
  Mods = HostMods{};
  InsertOnState = false;
  Waiting = false;
  Repeating = false;
  WaitingScan = 0;
  Fallback = NoKey;
  SwallowText = false;
  AltNumber = NoAltNumber;
}

void KeymapMods(const HostMods& mods) {
  bool altWasDown = Alt();
  Mods = mods;
  // As the BIOS does: releasing Alt types the code entered on the keypad.
  if (altWasDown && !Alt() && AltNumber != NoAltNumber) {
    if (AltNumber != 0) PushKeystroke({static_cast<uint8_t>(AltNumber), 0});
    AltNumber = NoAltNumber;
  }
  SetShiftState(ShiftByte());
}

static bool IsModifierOrLock(HostKey key) {
  return key >= HostKey::LeftShift && key <= HostKey::ScrollLock;
}

static const KeypadKey* FindKeypad(HostKey key) {
  for (const KeypadKey& k : Keypad)
    if (k.key == key) return &k;
  return nullptr;
}

// The table row of a key; letters are built from their scan codes.
static bool FindCodes(HostKey key, KeyCodes& codes) {
  if (key >= HostKey::A && key <= HostKey::Z) {
    int i = static_cast<int>(key) - static_cast<int>(HostKey::A);
    uint8_t scan = LetterScans[i];
    codes = {key, scan, true, NoKey, NoKey, {static_cast<uint8_t>(i + 1), scan}, {0, scan}};
    return true;
  }
  for (const KeyCodes& k : Keys) {
    if (k.key == key) {
      codes = k;
      return true;
    }
  }
  return false;
}

static void WaitForText(uint8_t scan, Keystroke fallback) {
  Waiting = true;
  WaitingScan = scan;
  Fallback = fallback;
}

// Keypad digits: Alt types a code; otherwise the key is a digit if the host types one (Num
// Lock, undone by Shift, as the host keeps it) and the grey key it doubles if not. Returns the
// key to translate further, or None when done.
static HostKey KeypadKeyDown(const KeypadKey& kp) {
  if (Alt() && kp.digit >= 0) {
    AltNumber = ((AltNumber == NoAltNumber ? 0 : AltNumber) * 10 + kp.digit) % 256;
    SwallowText = true;
    return HostKey::None;
  }
  AltNumber = NoAltNumber;
  if (Ctrl() || Alt()) return kp.cursor;
  KeyCodes cursor;
  FindCodes(kp.cursor, cursor);
  WaitForText(kp.scan, Shift() ? cursor.shift : cursor.plain);
  return HostKey::None;
}

void KeymapKeyDown(HostKey key, char32_t label, bool repeat) {
  FlushWaiting();
  SwallowText = false;
  Repeating = repeat;
  if (key == HostKey::None || IsModifierOrLock(key)) return;
  if (const KeypadKey* kp = FindKeypad(key)) {
    key = KeypadKeyDown(*kp);
    if (key == HostKey::None) return;
  } else {
    AltNumber = NoAltNumber;
  }
  if (key == HostKey::Insert && !repeat) {
    InsertOnState = !InsertOnState;
    SetShiftState(ShiftByte());
  }
  KeyCodes codes;
  if (!FindCodes(key, codes)) return;
  // The layout's letter decides the control code (Ctrl+Z on a German keyboard is 1Ah).
  Keystroke ctrl = codes.ctrl;
  if (label >= U'a' && label <= U'z') ctrl = {static_cast<uint8_t>(label - U'a' + 1), codes.scan};
  if (!codes.typing) {
    Push(Alt() ? codes.alt : Ctrl() ? ctrl : Shift() ? codes.shift : codes.plain);
  } else if (Mods.rightAlt) {
    WaitForText(codes.scan, codes.alt);  // AltGr: a character if the layout has one there
  } else if (Alt() || Ctrl()) {
    Push(Alt() ? codes.alt : ctrl);
    SwallowText = true;
  } else {
    WaitForText(codes.scan, NoKey);  // no text at all means a dead key: nothing yet
  }
}

// Next code point of UTF-8 text; a malformed byte stands for itself.
static char32_t NextCodePoint(const std::string& s, size_t& i) {
  auto byte = [&](size_t at) { return static_cast<unsigned char>(s[at]); };
  unsigned char b = byte(i++);
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  if (extra == 0 || i + extra > s.size()) return b;
  char32_t u = b & (0x3F >> extra);
  for (int n = 0; n < extra; n++) u = (u << 6) | (byte(i++) & 0x3F);
  return u;
}

void KeymapText(const std::string& utf8) {
  if (SwallowText) {
    SwallowText = false;
    Waiting = false;
    return;
  }
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t u = NextCodePoint(utf8, i);
    bool ofKey = Waiting;  // the text of the key that went down; the rest came on its own
    Waiting = false;
    uint8_t code;
    if (!UnicodeToCp437(u, code)) continue;
    if (ofKey) {
      Push({code, WaitingScan});
    } else {
      PushKeystroke({code, 0});
    }
  }
}

void KeymapEndOfEvents() {
  FlushWaiting();
  SwallowText = false;
}

}  // namespace pc
