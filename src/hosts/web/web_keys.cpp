// One table from KeyboardEvent.code to the physical keys; letters and digits by their names.
#include "hosts/web/web_keys.h"

namespace pc::web {

namespace {
// Turns a browser keydown into calls of the key translation. WebKeyDown takes the physical key
// from the event's code through HostKeyOfCode, and the layout's label and typed text from its key
// through LabelOfKey and TextOfKey. The two strings can disagree: on a German layout the code
// "KeyZ" comes with the key "y", giving HostKey::Z, label 'y' and text "y". Nothing is kept
// between events.
struct CodePair {
  const char* code;
  HostKey key;
};

// Compared whole and case-sensitively. Two codes may share one key, as Backslash and IntlHash do.
constexpr CodePair Codes[] = {
    {"Escape", HostKey::Escape}, {"Minus", HostKey::Minus}, {"Equal", HostKey::Equals},
    {"Backspace", HostKey::Backspace}, {"Tab", HostKey::Tab},
    {"BracketLeft", HostKey::LeftBracket}, {"BracketRight", HostKey::RightBracket},
    {"Enter", HostKey::Enter}, {"Semicolon", HostKey::Semicolon},
    {"Quote", HostKey::Apostrophe}, {"Backquote", HostKey::Grave},
    {"Backslash", HostKey::Backslash}, {"IntlHash", HostKey::Backslash},
    {"Comma", HostKey::Comma}, {"Period", HostKey::Period}, {"Slash", HostKey::Slash},
    {"IntlBackslash", HostKey::NonUsBackslash}, {"Space", HostKey::Space},
    {"F1", HostKey::F1}, {"F2", HostKey::F2}, {"F3", HostKey::F3}, {"F4", HostKey::F4},
    {"F5", HostKey::F5}, {"F6", HostKey::F6}, {"F7", HostKey::F7}, {"F8", HostKey::F8},
    {"F9", HostKey::F9}, {"F10", HostKey::F10}, {"F11", HostKey::F11}, {"F12", HostKey::F12},
    {"Home", HostKey::Home}, {"ArrowUp", HostKey::Up}, {"PageUp", HostKey::PageUp},
    {"ArrowLeft", HostKey::Left}, {"ArrowRight", HostKey::Right}, {"End", HostKey::End},
    {"ArrowDown", HostKey::Down}, {"PageDown", HostKey::PageDown},
    {"Insert", HostKey::Insert}, {"Delete", HostKey::Delete},
    {"Numpad0", HostKey::Kp0}, {"Numpad1", HostKey::Kp1}, {"Numpad2", HostKey::Kp2},
    {"Numpad3", HostKey::Kp3}, {"Numpad4", HostKey::Kp4}, {"Numpad5", HostKey::Kp5},
    {"Numpad6", HostKey::Kp6}, {"Numpad7", HostKey::Kp7}, {"Numpad8", HostKey::Kp8},
    {"Numpad9", HostKey::Kp9}, {"NumpadDecimal", HostKey::KpPeriod},
    {"NumpadDivide", HostKey::KpDivide}, {"NumpadMultiply", HostKey::KpMultiply},
    {"NumpadSubtract", HostKey::KpMinus}, {"NumpadAdd", HostKey::KpPlus},
    {"NumpadEnter", HostKey::KpEnter},
    {"ShiftLeft", HostKey::LeftShift}, {"ShiftRight", HostKey::RightShift},
    {"ControlLeft", HostKey::LeftCtrl}, {"ControlRight", HostKey::RightCtrl},
    {"AltLeft", HostKey::LeftAlt}, {"AltRight", HostKey::RightAlt},
    {"CapsLock", HostKey::CapsLock}, {"NumLock", HostKey::NumLock},
    {"ScrollLock", HostKey::ScrollLock},
};

// Indexed by the digit's value, so the digits' order in HostKey does not matter here.
constexpr HostKey Digits[10] = {HostKey::Digit0, HostKey::Digit1, HostKey::Digit2,
                                HostKey::Digit3, HostKey::Digit4, HostKey::Digit5,
                                HostKey::Digit6, HostKey::Digit7, HostKey::Digit8,
                                HostKey::Digit9};
}  // namespace

HostKey HostKeyOfCode(const std::string& code) {
  // Needs A to Z to be consecutive in HostKey: "KeyQ" gives A + 16.
  if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<HostKey>(static_cast<int>(HostKey::A) + (code[3] - 'A'));
  if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9')
    return Digits[code[5] - '0'];
  for (const CodePair& c : Codes)
    if (code == c.code) return c.key;
  // An unknown code still reaches the key translation as None, and its text is typed all the same.
  return HostKey::None;
}

// Length of the UTF-8 sequence that starts with this byte.
static size_t SequenceLength(unsigned char b) { return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1; }

std::string TextOfKey(const std::string& key) {
  if (key.empty() || SequenceLength(static_cast<unsigned char>(key[0])) != key.size()) return "";
  if (static_cast<unsigned char>(key[0]) < 0x20 || key == "\x7f") return "";
  return key;
}

// Only letters matter to the key translation (the layout's letter picks the control code), and
// only ASCII ones: that is all a label is compared with.
char32_t LabelOfKey(const std::string& key) {
  // Drops key names and non-ASCII characters alike, as both take more than one byte.
  if (key.size() != 1) return 0;
  char c = key[0];
  // With Shift held the browser reports "A"; the label stays 'a'.
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return c >= 0x20 && c < 0x7f ? static_cast<char32_t>(c) : 0;
}

void WebKeyDown(const std::string& code, const std::string& key, bool repeat) {
  KeymapKeyDown(HostKeyOfCode(code), LabelOfKey(key), repeat);
  std::string typed = TextOfKey(key);
  // The key goes first and its text second, then the end of events closes the pair, also when
  // nothing was typed.
  if (!typed.empty()) KeymapText(typed);
  KeymapEndOfEvents();
}

}  // namespace pc::web
