// Many files done side by side: worker processes take the next file from a counter they share,
// so a slow file holds up one worker only. Each file's failure is reported by the function
// that does it, one line on stderr.
#pragma once
#include <cstddef>

// Does item index, and may finish the work of earlier ones; the number of items whose failure
// it reported.
using BatchItem = size_t (*)(size_t index);
// Finishes what a process's items left undone; the number of failures it reported.
using BatchFinish = size_t (*)();

// The processors this process may run on (at least 1).
int AvailableCores();
// Runs items 0..count-1 with up to jobs processes, each process ending with finish; the number
// of items that failed. A worker that dies without finishing counts as one failure more, with
// a line of its own. An end signal (SIGTERM, SIGINT, SIGHUP), to the caller or to all, stops
// every process after its item in flight, placed by finish; the items not taken count as
// failed, with one line. Workers die with a caller that is killed outright.
size_t RunBatch(size_t count, int jobs, BatchItem item, BatchFinish finish);
