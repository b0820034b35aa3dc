// Host keys to BIOS keystrokes: a backend reports physical keys, the modifier and lock state
// and typed text; this turns them into keystrokes with PC scan codes and the shift byte, the
// way a PC BIOS with a US or German keyboard gives them. Knows nothing of the host library.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

// Physical key positions, named after a US keyboard.
enum class HostKey : uint8_t {
  None,
  Escape, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Digit0,
  Minus, Equals, Backspace, Tab,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  LeftBracket, RightBracket, Enter, Semicolon, Apostrophe, Grave, Backslash,
  Comma, Period, Slash, NonUsBackslash, Space,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete,
  Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9, KpPeriod,
  KpDivide, KpMultiply, KpMinus, KpPlus, KpEnter,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,  // RightAlt is AltGr
  CapsLock, NumLock, ScrollLock,
};

// Held modifiers and the host's lock lights.
struct HostMods {
  bool leftShift = false, rightShift = false, leftCtrl = false, rightCtrl = false;
  bool leftAlt = false, rightAlt = false;
  bool numLock = false, capsLock = false, scrollLock = false;
};

void KeymapReset();
// Modifiers or locks may have changed: the shift byte follows (an Alt release also ends a
// number typed on the keypad with Alt held).
void KeymapMods(const HostMods& mods);
// A key went down (or repeats). label is the character the host's layout prints on the key
// (unshifted, lower case), 0 when it has none.
void KeymapKeyDown(HostKey key, char32_t label, bool repeat);
// Text the host typed, UTF-8; it is what a key press that precedes it types.
void KeymapText(const std::string& utf8);
// The host's queue is empty: a key still waiting for text gets its own keystroke, or none.
void KeymapEndOfEvents();

}  // namespace pc
