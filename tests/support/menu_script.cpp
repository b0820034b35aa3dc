/*
 * Plays menu and dialog choices as mouse moves, clicks and keys on the headless host, with waits
 * between them that let the program react.
 */
#include "support/menu_script.h"

#include "commands/menus.h"
#include "hosts/headless/headless.h"

namespace hl = pc::headless;

namespace session {

namespace {
constexpr int TitleX[3] = {20, 100, 180};
constexpr int TitleY = 5;
}  // namespace

void ChooseItem(Menu menu, int item, int settle) {
  // Lines are 10 pixels apart: item 2 is hit at y = 35.
  int x = MenuOf(menu).TextX + 10, y = 15 + 10 * item;
  hl::Click(TitleX[menu - 1], TitleY);
  hl::Wait(2);
  hl::Move(x, y);
  hl::Wait(2);
  hl::Click(x, y);
  hl::Wait(settle);
}

void EnterFileName(const std::string& name) {
  hl::Click(250, 62);
  // Takes the mask out of the field, up to five characters.
  for (int i = 0; i < 5; i++) hl::Key(KeyBackspace, 0x0E);
  hl::Type(name);
  hl::Key(KeyEnter, 0x1C);
  hl::Wait(20);
}

void ChooseAnsi() {
  hl::Click(290, 135);
  hl::Wait(15);
}

void Answer(uint8_t ch) {
  hl::Key(ch, 0);
  hl::Wait(15);
}

}  // namespace session
