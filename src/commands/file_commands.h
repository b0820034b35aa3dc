// The boxes of the File menu that start-up and the window's close button use as well.
#pragma once
#include <cstdint>
#include <string>

extern uint8_t QuitFlag;         // 1 once "Beenden" is confirmed: the main loop ends
extern std::string PictureName;  // DOS path the picture was read from or saved to; "" for a new one

void FileCommandsReset();

// Shows the About box until the user clicks inside it; leaves the pointer hidden.
void AboutBox();
void GoodbyeBox();

// Opens the file at a host path as "Öffnen" opens a chosen name (the same error box, the canvas
// replaced only by a whole file), and the file dialog goes on in its folder. A folder becomes
// the dialog's folder; a file not there yet names the picture and is the name the next
// "Speichern" offers. Entered and left with the pointer hidden, like a menu command: the canvas
// redrawn, the cursor at (0, 0) with its mark shown, the user's colours kept.
void OpenHostFile(const std::string& hostPath);
