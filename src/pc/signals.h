// The signals that end the program from outside: a logout (SIGHUP, SIGTERM), a closed terminal
// (SIGHUP) and Ctrl+C (SIGINT). The handler only notes the request; the program takes it at
// its next retrace, where it may write files and end.
#pragma once

// interrupting: a wait in progress (waitpid, sleep) returns with EINTR instead of going on,
// for a process that must act on the signal while it waits.
void CatchEndSignals(bool interrupting = false);
bool EndSignalled();
