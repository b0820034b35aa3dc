// The program's colour table: the browns and beiges of the interface and the eight ANSI colours.
#pragma once

// Writes the table into the DAC through its ports (entries 0..7 and 56..62).
void LoadPalette();
// The sixteen colours of the VGA text screen instead, as the scene's viewers show pictures:
// screen colour n is ANSI colour n (0..7) and n - 8 in its bright form (8..15).
void LoadScenePalette();
