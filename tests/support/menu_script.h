// Script steps for the menus and the file dialog of the running editor, on top of session.h.
#pragma once
#include <cstdint>
#include <string>

namespace session {

constexpr uint8_t KeyEnter = 13, KeyEsc = 27, KeyBackspace = 8;
enum Menu { FileMenu = 1, EditMenu, EffectsMenu };

// Opens the menu with a click on its title and clicks its item (0 is the first line), then
// waits `settle` retraces.
void ChooseItem(Menu menu, int item, int settle = 20);
// Types a name into the file dialog's name field, which starts with the mask, and confirms it.
void EnterFileName(const std::string& name);
// The "Ansi" button of the format box.
void ChooseAnsi();
// One key with time for the dialog it answers to close.
void Answer(uint8_t ch);

}  // namespace session
