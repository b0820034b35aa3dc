// SDL's key events in the key translation's terms: every key by the name SDL gives it reaches
// the physical key of that name, the layout's label and the modifiers come through.
#include <gtest/gtest.h>

#include <string>

#include "hosts/sdl/sdl_keys.h"

using pc::HostKey;
using pc::sdl::HostKeyOf;

namespace {
struct Named {
  const char* sdlName;  // as SDL_GetScancodeName gives it
  HostKey key;
};

// Two names may share a key, as "\\" and "#" do, and "Right Alt" and "ModeSwitch". The letters are
// left out because the test goes through them in a loop.
const Named Keys[] = {
    {"Escape", HostKey::Escape},     {"1", HostKey::Digit1},          {"2", HostKey::Digit2},
    {"3", HostKey::Digit3},          {"4", HostKey::Digit4},          {"5", HostKey::Digit5},
    {"6", HostKey::Digit6},          {"7", HostKey::Digit7},          {"8", HostKey::Digit8},
    {"9", HostKey::Digit9},          {"0", HostKey::Digit0},          {"-", HostKey::Minus},
    {"=", HostKey::Equals},          {"Backspace", HostKey::Backspace}, {"Tab", HostKey::Tab},
    {"[", HostKey::LeftBracket},     {"]", HostKey::RightBracket},    {"Return", HostKey::Enter},
    {";", HostKey::Semicolon},       {"'", HostKey::Apostrophe},      {"`", HostKey::Grave},
    {"\\", HostKey::Backslash},      {"#", HostKey::Backslash},  // the ISO key beside Enter
    {",", HostKey::Comma},           {".", HostKey::Period},          {"/", HostKey::Slash},
    {"Space", HostKey::Space},
    {"F1", HostKey::F1},             {"F2", HostKey::F2},             {"F3", HostKey::F3},
    {"F4", HostKey::F4},             {"F5", HostKey::F5},             {"F6", HostKey::F6},
    {"F7", HostKey::F7},             {"F8", HostKey::F8},             {"F9", HostKey::F9},
    {"F10", HostKey::F10},           {"F11", HostKey::F11},           {"F12", HostKey::F12},
    {"Home", HostKey::Home},         {"Up", HostKey::Up},             {"PageUp", HostKey::PageUp},
    {"Left", HostKey::Left},         {"Right", HostKey::Right},       {"End", HostKey::End},
    {"Down", HostKey::Down},         {"PageDown", HostKey::PageDown}, {"Insert", HostKey::Insert},
    {"Delete", HostKey::Delete},
    {"Keypad 0", HostKey::Kp0},      {"Keypad 1", HostKey::Kp1},      {"Keypad 2", HostKey::Kp2},
    {"Keypad 3", HostKey::Kp3},      {"Keypad 4", HostKey::Kp4},      {"Keypad 5", HostKey::Kp5},
    {"Keypad 6", HostKey::Kp6},      {"Keypad 7", HostKey::Kp7},      {"Keypad 8", HostKey::Kp8},
    {"Keypad 9", HostKey::Kp9},      {"Keypad .", HostKey::KpPeriod}, {"Keypad /", HostKey::KpDivide},
    {"Keypad *", HostKey::KpMultiply}, {"Keypad -", HostKey::KpMinus}, {"Keypad +", HostKey::KpPlus},
    {"Keypad Enter", HostKey::KpEnter},
    {"Left Shift", HostKey::LeftShift}, {"Right Shift", HostKey::RightShift},
    {"Left Ctrl", HostKey::LeftCtrl}, {"Right Ctrl", HostKey::RightCtrl},
    {"Left Alt", HostKey::LeftAlt},  {"Right Alt", HostKey::RightAlt},
    {"ModeSwitch", HostKey::RightAlt},  // AltGr on some X11 layouts
    {"CapsLock", HostKey::CapsLock}, {"Numlock", HostKey::NumLock}, {"ScrollLock", HostKey::ScrollLock},
};
}  // namespace

TEST(SdlKeys, EveryKeyReachesThePhysicalKeyOfItsName) {
  for (const Named& k : Keys) {
    // Looking the code up by name lets SDL itself say which scancode is meant, so a wrong entry in
    // the translation can't be repeated here.
    SDL_Scancode sc = SDL_GetScancodeFromName(k.sdlName);
    // SDL answers UNKNOWN for a name it doesn't have. The test stops there, since comparing that
    // code's translation would say nothing about the key.
    ASSERT_NE(sc, SDL_SCANCODE_UNKNOWN) << k.sdlName;
    EXPECT_EQ(HostKeyOf(sc), k.key) << k.sdlName;
  }
  // Relies on HostKey listing A to Z without a gap and in order: 'C' must come out as HostKey::A +
  // 2.
  for (char c = 'A'; c <= 'Z'; c++) {
    SDL_Scancode sc = SDL_GetScancodeFromName(std::string(1, c).c_str());
    EXPECT_EQ(HostKeyOf(sc), static_cast<HostKey>(static_cast<int>(HostKey::A) + (c - 'A'))) << c;
  }
  // The ISO key between left Shift and Z has no name of its own.
  EXPECT_EQ(HostKeyOf(SDL_SCANCODE_NONUSBACKSLASH), HostKey::NonUsBackslash);
  // A key that SDL knows but the translation has no counterpart for gives None, not some
  // neighbouring key.
  EXPECT_EQ(HostKeyOf(SDL_SCANCODE_APPLICATION), HostKey::None);
}

TEST(SdlKeys, LabelsAreTheLayoutsCharactersAndModifiersEachTheirOwn) {
  EXPECT_EQ(pc::sdl::LabelOf(SDLK_a), U'a');
  // SDL's keycode for a printing key is its Unicode character, here 0xDF, so labels must not stop
  // at the end of ASCII.
  EXPECT_EQ(pc::sdl::LabelOf(static_cast<SDL_Keycode>(U'ß')), U'ß');
  EXPECT_EQ(pc::sdl::LabelOf(SDLK_SPACE), U' ');
  // Two kinds of key without a label: F1 and Left have keycodes made from the scancode with a high
  // bit set, while Return and Delete are the control characters 13 and 127. Testing for only one
  // kind would let the other through as a label.
  for (SDL_Keycode none : {SDLK_F1, SDLK_RETURN, SDLK_DELETE, SDLK_LEFT})
    EXPECT_EQ(pc::sdl::LabelOf(none), 0u) << none;

  struct Case {
    Uint16 mod;
    pc::HostMods expect;
  };
  // Builds the expected value from pointers to the flags that should be on. The rest keep what a
  // default HostMods has, so mods({}) stands for no modifier at all.
  auto mods = [](std::initializer_list<bool pc::HostMods::*> on) {
    pc::HostMods m;
    for (bool pc::HostMods::*f : on) m.*f = true;
    return m;
  };
  using M = pc::HostMods;
  // Each row but the last sets one modifier, with left and right apart, so swapped sides show up.
  // KMOD_MODE counts as right Alt, in line with the "ModeSwitch" key in the table above.
  const Case cases[] = {
      {KMOD_LSHIFT, mods({&M::leftShift})},   {KMOD_RSHIFT, mods({&M::rightShift})},
      {KMOD_LCTRL, mods({&M::leftCtrl})},     {KMOD_RCTRL, mods({&M::rightCtrl})},
      {KMOD_LALT, mods({&M::leftAlt})},       {KMOD_RALT, mods({&M::rightAlt})},
      {KMOD_MODE, mods({&M::rightAlt})},      {KMOD_NUM, mods({&M::numLock})},
      {KMOD_CAPS, mods({&M::capsLock})},      {KMOD_SCROLL, mods({&M::scrollLock})},
      {KMOD_NONE, mods({})},
  };
  for (const Case& c : cases) {
    pc::HostMods got = pc::sdl::HostModsOf(c.mod);
    const M& e = c.expect;
    // All the flags are compared, not just the expected one, so a left Shift that also turned on
    // rightShift would fail. A flag added to HostMods has to be added here too, or it goes
    // unchecked.
    EXPECT_TRUE(got.leftShift == e.leftShift && got.rightShift == e.rightShift && got.leftCtrl == e.leftCtrl &&
                got.rightCtrl == e.rightCtrl && got.leftAlt == e.leftAlt && got.rightAlt == e.rightAlt &&
                got.numLock == e.numLock && got.capsLock == e.capsLock && got.scrollLock == e.scrollLock)
        << "mod " << std::hex << c.mod;
  }
}
