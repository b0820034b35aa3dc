// The editing state: show the cursor mark and its position, wait for a key or a mouse press,
// and hand it on to typing, the canvas, the tool panel or a menu.
#pragma once
#include <cstdint>

#include "commands/file_commands.h"  // QuitFlag

extern uint8_t KeyScan;   // scan code of the last key read
extern uint8_t KeyShift;  // shift state right after the last key was read

void MainLoopReset();
void MainLoop();
void ReadKeyAndShift();
void MouseDispatch();
void ClearBlockMarks();
void ShowBlock();
void ShowStatus();

// The window's close button: what the program does when the host asks it to end.
extern void (*CloseRequestHandler)();
