// The signals that end the program from outside: a logout (SIGHUP, SIGTERM), a closed terminal
// (SIGHUP) and Ctrl+C (SIGINT). The handler only notes the request; the program takes it at
// its next retrace, where it may write files and end.
#pragma once

void CatchEndSignals();
bool EndSignalled();
