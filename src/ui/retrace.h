// The retrace wait, the clock of animations and short pauses.
#pragma once

// Returns at the start of the next vertical retrace.
void WaitRetrace();
// n waits in a row.
void WaitRetraces(int n);
