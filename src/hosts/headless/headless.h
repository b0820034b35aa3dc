// The headless host: a virtual clock that every poll moves on a little, and a script of input
// events that fire at given retrace counts. Tests drive the program's real loops with it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/keyboard.h"

namespace pc::headless {

constexpr uint64_t PollMicros = 5;  // virtual time one poll of keyboard or mouse costs

// Installs the headless host, resets the whole machine, the clock to 0 and the script.
void Start();
// From now on an idle program wakes at the first input, as in a window, instead of at the end
// of its wait.
void WakeOnInput();

// Events at an absolute retrace count.
void PointerAt(uint64_t retrace, int x, int y);
void ButtonAt(uint64_t retrace, int button, bool down);
void WheelAt(uint64_t retrace, int notches);  // toward the user positive
void KeyAt(uint64_t retrace, Keystroke k, uint8_t shift = 0);
void CloseAt(uint64_t retrace);
void DropAt(uint64_t retrace, const std::string& hostPath);  // a file dropped onto the window
void CallAt(uint64_t retrace, std::function<void()> fn);

// The same with a script cursor that starts at the next retrace and moves on with Wait, to the
// start of a later retrace, or with Later, to a moment after the cursor's.
void Wait(uint64_t retraces);
void Later(uint64_t micros);
void Move(int x, int y);
void Press(int button = 0);
void Release(int button = 0);
void Wheel(int notches);
// Move, press one retrace later, release one retrace after that.
void Click(int x, int y, int button = 0);
void Drag(int x1, int y1, int x2, int y2);
void Key(uint8_t ch, uint8_t scan, uint8_t shift = 0);
// Each character of the UTF-8 text as one keystroke (code page 437, scan code 0), one a retrace.
void Type(const std::string& utf8);
void Then(std::function<void()> fn);
void Close();
void Drop(const std::string& hostPath);
uint64_t Cursor();
// Moves the script cursor to the next retrace from now, for scripts that start mid-run.
void CursorToNow();

uint64_t VirtualNow();

// What the speaker was told since Start, in order: a frequency in Hz, 0 for silence.
struct ToneChange {
  uint64_t micros;  // virtual time of the change
  int hz;
};
const std::vector<ToneChange>& Tones();
// The window title the program last gave, "" before it gave one.
const std::string& Title();

// The desktop clipboard of the headless host, empty at Start; tests read and set it.
std::string& Clipboard();
// Whether the clipboard's owner is taken never to answer a paste; false at Start.
bool& ClipboardMute();

}  // namespace pc::headless
