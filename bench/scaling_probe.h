// How far work with no files scales over processes on this machine: the ceiling for the
// converter's batches, which add the disk to it.
#pragma once

// Prints two wall times in ms, each of `processes` processes sharing `total` pieces of work:
// the conversion's painting and PNG encoding in memory, then a plain loop over buffers the
// size of the conversion's.
int ScalingProbe(int processes, int total);
