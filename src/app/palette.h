// The program's colour table: the browns and beiges of the interface and the eight ANSI colours.
#pragma once

// Writes the table into the DAC through its ports (entries 0..7 and 56..62).
void LoadPalette();
