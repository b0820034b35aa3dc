// The program from start-up to shut-down.
#pragma once
#include <string>

extern std::string StartDir;  // drive and folder the program was started in

// Every module's start-of-run state, so that each run (and each test) starts clean.
void ResetProgramState();
// Start-up up to the main screen with the cursor image taken: graphics, colour table, mouse.
void StartUp();
void ShutDown();
// The whole run; returns the exit code. A start file (a host path) is opened once the About box
// is gone, as "Öffnen" would open it.
int RunProgram(const std::string& startFile = "");
