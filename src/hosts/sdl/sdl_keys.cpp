// SDL scancodes name physical positions like the PC's scan codes do, so the mapping is one
// table; the layout's letter comes from the keycode.
#include "hosts/sdl/sdl_keys.h"

namespace pc::sdl {

namespace {
// One row of the lookup below: a physical key as SDL numbers it and the key it stands for in the
// translation. Several scancodes may share one HostKey, as the two Backslash and the two RightAlt
// rows do, but a scancode should appear once, because the search stops at the first match.
struct KeyPair {
  SDL_Scancode scancode;
  HostKey key;
};

// Letters have no rows here, since HostKeyOf computes them. The digits need theirs: SDL numbers 0
// after 9, in the order of the key row. The order of rows carries no meaning, and a key left out
// is reported as HostKey::None.
constexpr KeyPair Keys[] = {
    {SDL_SCANCODE_ESCAPE, HostKey::Escape},
    {SDL_SCANCODE_1, HostKey::Digit1}, {SDL_SCANCODE_2, HostKey::Digit2},
    {SDL_SCANCODE_3, HostKey::Digit3}, {SDL_SCANCODE_4, HostKey::Digit4},
    {SDL_SCANCODE_5, HostKey::Digit5}, {SDL_SCANCODE_6, HostKey::Digit6},
    {SDL_SCANCODE_7, HostKey::Digit7}, {SDL_SCANCODE_8, HostKey::Digit8},
    {SDL_SCANCODE_9, HostKey::Digit9}, {SDL_SCANCODE_0, HostKey::Digit0},
    {SDL_SCANCODE_MINUS, HostKey::Minus}, {SDL_SCANCODE_EQUALS, HostKey::Equals},
    {SDL_SCANCODE_BACKSPACE, HostKey::Backspace}, {SDL_SCANCODE_TAB, HostKey::Tab},
    {SDL_SCANCODE_LEFTBRACKET, HostKey::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, HostKey::RightBracket},
    {SDL_SCANCODE_RETURN, HostKey::Enter}, {SDL_SCANCODE_SEMICOLON, HostKey::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, HostKey::Apostrophe}, {SDL_SCANCODE_GRAVE, HostKey::Grave},
    {SDL_SCANCODE_BACKSLASH, HostKey::Backslash},
    {SDL_SCANCODE_NONUSHASH, HostKey::Backslash},  // the ISO keyboard's key beside Enter
    {SDL_SCANCODE_COMMA, HostKey::Comma}, {SDL_SCANCODE_PERIOD, HostKey::Period},
    {SDL_SCANCODE_SLASH, HostKey::Slash}, {SDL_SCANCODE_NONUSBACKSLASH, HostKey::NonUsBackslash},
    {SDL_SCANCODE_SPACE, HostKey::Space},
    {SDL_SCANCODE_F1, HostKey::F1}, {SDL_SCANCODE_F2, HostKey::F2},
    {SDL_SCANCODE_F3, HostKey::F3}, {SDL_SCANCODE_F4, HostKey::F4},
    {SDL_SCANCODE_F5, HostKey::F5}, {SDL_SCANCODE_F6, HostKey::F6},
    {SDL_SCANCODE_F7, HostKey::F7}, {SDL_SCANCODE_F8, HostKey::F8},
    {SDL_SCANCODE_F9, HostKey::F9}, {SDL_SCANCODE_F10, HostKey::F10},
    {SDL_SCANCODE_F11, HostKey::F11}, {SDL_SCANCODE_F12, HostKey::F12},
    {SDL_SCANCODE_HOME, HostKey::Home}, {SDL_SCANCODE_UP, HostKey::Up},
    {SDL_SCANCODE_PAGEUP, HostKey::PageUp}, {SDL_SCANCODE_LEFT, HostKey::Left},
    {SDL_SCANCODE_RIGHT, HostKey::Right}, {SDL_SCANCODE_END, HostKey::End},
    {SDL_SCANCODE_DOWN, HostKey::Down}, {SDL_SCANCODE_PAGEDOWN, HostKey::PageDown},
    {SDL_SCANCODE_INSERT, HostKey::Insert}, {SDL_SCANCODE_DELETE, HostKey::Delete},
    {SDL_SCANCODE_KP_0, HostKey::Kp0}, {SDL_SCANCODE_KP_1, HostKey::Kp1},
    {SDL_SCANCODE_KP_2, HostKey::Kp2}, {SDL_SCANCODE_KP_3, HostKey::Kp3},
    {SDL_SCANCODE_KP_4, HostKey::Kp4}, {SDL_SCANCODE_KP_5, HostKey::Kp5},
    {SDL_SCANCODE_KP_6, HostKey::Kp6}, {SDL_SCANCODE_KP_7, HostKey::Kp7},
    {SDL_SCANCODE_KP_8, HostKey::Kp8}, {SDL_SCANCODE_KP_9, HostKey::Kp9},
    {SDL_SCANCODE_KP_PERIOD, HostKey::KpPeriod}, {SDL_SCANCODE_KP_DIVIDE, HostKey::KpDivide},
    {SDL_SCANCODE_KP_MULTIPLY, HostKey::KpMultiply}, {SDL_SCANCODE_KP_MINUS, HostKey::KpMinus},
    {SDL_SCANCODE_KP_PLUS, HostKey::KpPlus}, {SDL_SCANCODE_KP_ENTER, HostKey::KpEnter},
    {SDL_SCANCODE_LSHIFT, HostKey::LeftShift}, {SDL_SCANCODE_RSHIFT, HostKey::RightShift},
    {SDL_SCANCODE_LCTRL, HostKey::LeftCtrl}, {SDL_SCANCODE_RCTRL, HostKey::RightCtrl},
    {SDL_SCANCODE_LALT, HostKey::LeftAlt}, {SDL_SCANCODE_RALT, HostKey::RightAlt},
    {SDL_SCANCODE_MODE, HostKey::RightAlt},  // AltGr on some X11 layouts
    {SDL_SCANCODE_CAPSLOCK, HostKey::CapsLock}, {SDL_SCANCODE_NUMLOCKCLEAR, HostKey::NumLock},
    {SDL_SCANCODE_SCROLLLOCK, HostKey::ScrollLock},
};
}  // namespace

HostKey HostKeyOf(SDL_Scancode scancode) {
  // SDL's letter scancodes run from A to Z without a gap, so the distance from A carries over:
  // SDL_SCANCODE_C is 2 past A and gives HostKey::A + 2. This holds only while HostKey keeps its
  // 26 letters consecutive and in alphabetical order.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<HostKey>(static_cast<int>(HostKey::A) + (scancode - SDL_SCANCODE_A));
  // A linear search is enough for a table this short, walked once per lookup.
  for (const KeyPair& k : Keys)
    if (k.scancode == scancode) return k.key;
  return HostKey::None;
}

// Takes the layout's keycode, not the scancode, so the key at one position can give different
// labels under different layouts. SDL's keycode ignores Shift: the A key gives 'a' either way.
// Enter (13), Tab (9) and Escape (27) fall below the space and give 0, as does Delete (127); F1
// and the keypad keys carry the mask.
char32_t LabelOf(SDL_Keycode keycode) {
  // Keys without a character carry SDLK_SCANCODE_MASK; a printable key's keycode is its character.
  if (keycode & SDLK_SCANCODE_MASK || keycode < SDLK_SPACE || keycode == SDLK_DELETE) return 0;
  return static_cast<char32_t>(keycode);
}

// Splits SDL's modifier bits into separate flags, left and right kept apart. With mod 0x1041,
// leftShift (0x0001), leftCtrl (0x0040) and numLock (0x1000) are set and the rest are clear.
HostMods HostModsOf(Uint16 mod) {
  HostMods m;
  // Each mask leaves the bit in its place, not 0 or 1, so these assignments count on fields that
  // turn any nonzero value into true.
  m.leftShift = mod & KMOD_LSHIFT;
  m.rightShift = mod & KMOD_RSHIFT;
  m.leftCtrl = mod & KMOD_LCTRL;
  m.rightCtrl = mod & KMOD_RCTRL;
  m.leftAlt = mod & KMOD_LALT;
  m.rightAlt = mod & (KMOD_RALT | KMOD_MODE);  // AltGr shows up as either
  // The lock bits tell whether the lock is on, not whether its key is held down.
  m.numLock = mod & KMOD_NUM;
  m.capsLock = mod & KMOD_CAPS;
  m.scrollLock = mod & KMOD_SCROLL;
  return m;
}

}  // namespace pc::sdl
