// The frame and Elite letter effects on the marked block.
#pragma once
#include <cstdint>

extern const uint8_t EliteTable[36];  // A..Z, then 0..9

// The never-seeded generator of the Elite effects: the same draws in every run.
void EliteRandomReset();
int EliteRandom(int n);  // 0..n-1
