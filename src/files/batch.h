// Many files done side by side: worker processes take the next file from a counter they share,
// so a slow file holds up one worker only. Each file's failure is reported by the function
// that does it, one line on stderr.
#pragma once
#include <cstddef>

// Does item index; false when it failed (after saying why).
using BatchItem = bool (*)(size_t index);

// The processors this process may run on (at least 1).
int AvailableCores();
// Runs items 0..count-1 with up to jobs processes; the number of items that failed. A worker
// that dies without finishing counts as one failure more, with a line of its own.
size_t RunBatch(size_t count, int jobs, BatchItem item);
