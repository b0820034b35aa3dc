// The boxes of the File menu that start-up and the window's close button use as well.
#pragma once
#include <cstdint>

extern uint8_t QuitFlag;  // 1 once "Beenden" is confirmed: the main loop ends

// Shows the About box until the user clicks inside it; leaves the pointer hidden.
void AboutBox();
void GoodbyeBox();
