// A tiny program on the platform layer for the window benchmarks and a manual look: it echoes
// every keystroke as a glyph, shows the shift byte, draws with the left button, beeps on F1.
#pragma once
#include <cstdint>

void EchoReset();
// Each keystroke also as a line "key CH/SC shift SS" (hex) on standard output.
void EchoLogKeys(bool on);
// Runs until the window is closed, Esc is pressed, or stop() says so (checked every poll).
void RunEcho(bool (*stop)());
// Keystrokes echoed since the reset.
uint64_t EchoedKeys();
