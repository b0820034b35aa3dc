// The browser's key events in the terms of the key translation: KeyboardEvent.code names the
// physical key as SDL's scancodes do, KeyboardEvent.key what the layout types with it.
#pragma once
#include <string>

#include "hosts/keymap.h"

namespace pc::web {

HostKey HostKeyOfCode(const std::string& code);
// The character the layout prints on the key, lower case; 0 for keys without one.
char32_t LabelOfKey(const std::string& key);
// The text a key event types: its key when that is one character, else "".
std::string TextOfKey(const std::string& key);
// One keydown event through the key translation: the key, then the text it types.
void WebKeyDown(const std::string& code, const std::string& key, bool repeat);

}  // namespace pc::web
