// Scripted editor sessions on the headless host: start the real program, dismiss the About
// box, play a script through the real main loop, end quietly and look at what is left.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "pc/vga.h"

namespace session {

// Screen pixel of the middle of canvas cell (x, y).
constexpr int CellPx(int x) { return x * 8 + 4; }
constexpr int CellPy(int y) { return y * 8 + 14; }

// Resets the machine and schedules the click that dismisses the About box.
void Begin();
// Ends the run without the Quit dialog (the screen stays as the loop left it, without the
// cursor mark) and runs the program, with a start file as the command line gives one; returns
// its exit code.
int RunEditor(const std::string& startFile = "");

// Keys the editor knows by scan code.
void PressExtended(uint8_t scan, uint8_t shift = 0);
void PressCtrl(uint8_t ch, uint8_t scan);
void ClickCell(int x, int y);

// A fresh folder below /tmp made the current folder; the old one is current again and the
// folder gone once it is destroyed.
struct ScratchFolder {
  std::string Dir, Old;
  explicit ScratchFolder(const char* tag);
  ~ScratchFolder();
  std::string Host(const std::string& name) const { return Dir + "/" + name; }
};

using Screen = std::vector<uint8_t>;  // 640 x 350 screen colours
Screen Capture();
// Captures the screen at the script cursor into the given place.
void CaptureAt(Screen& into);
// The same, once the program has had three retraces to finish drawing.
void CaptureSettled(Screen& into);
// Cells of the canvas whose pixels differ from a fresh paint of the planes.
struct Cell {
  int x, y;
  bool operator==(const Cell&) const = default;
};
std::vector<Cell> CellsDifferingFromPlanes(const Screen& shot);
uint8_t Pixel(const Screen& shot, int x, int y);
// The text (code page 437) at (x, y) in 8x8 glyphs: set bits differ from the fill colour, the
// rest do not.
bool TextShows(const Screen& shot, int x, int y, const std::string& text, uint8_t fill = 1);
// The error box's second line (the DOS error or the host's own reason) is in the shot.
bool ErrorBoxShows(const Screen& shot, int error);
// The same for a second line of the box's own (UTF-8).
bool ErrorBoxSays(const Screen& shot, const std::string& why);
// The status text as the menu bar shows it, rendered on its own for comparison.
bool StatusShows(const Screen& shot, const std::string& text);

}  // namespace session
