// Scripted sessions of the whole program on the headless host.
#include "session.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "app/main_loop.h"
#include "app/program.h"
#include "canvas/canvas.h"
#include "pc/font.h"
#include "pc/keyboard.h"
#include "ui/error_box.h"
#include "ui/graphics.h"

namespace session {

void Begin() {
  pc::headless::Start();
  pc::headless::Wait(40);
  pc::headless::Click(320, 150);
  pc::headless::Wait(15);  // the box closes and empties the keyboard buffer
}

int RunEditor(const std::string& startFile) {
  pc::headless::Wait(5);
  // The flag is set before the key goes in, so the loop finds it when it wakes. Steps queued by
  // the caller play before both.
  pc::headless::Then([] { QuitFlag = 1; });
  pc::headless::Key(0, 0xFF);  // wakes the loop; no key acts on this scan code
  return RunProgram(startFile);
}

void PressExtended(uint8_t scan, uint8_t shift) { pc::headless::Key(0, scan, shift); }
void PressCtrl(uint8_t ch, uint8_t scan) { pc::headless::Key(ch, scan, pc::ShiftCtrl); }

void ClickCell(int x, int y) {
  pc::headless::Click(CellPx(x), CellPy(y));
  pc::headless::Wait(1);
}

ScratchFolder::ScratchFolder(const char* tag) {
  char cwd[4096];
  Old = getcwd(cwd, sizeof cwd) ? cwd : "/";
  std::string pattern = std::string("/tmp/ansimal-") + tag + "-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) throw std::runtime_error("no scratch folder");
  Dir = pattern;
}

ScratchFolder::~ScratchFolder() {
  // The folder is left before it is removed; if the old one cannot be entered again, it stays on
  // the disk.
  if (chdir(Old.c_str()) != 0) return;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(Dir, ec);
}

// The line drawn again over a copy of the shot in the colour it shows there.
bool TextShows(const Screen& shot, int x, int y, const std::string& text, uint8_t fill) {
  for (size_t i = 0; i < text.size(); i++)
    for (int r = 0; r < 8; r++)
      for (int b = 0; b < 8; b++) {
        // Bit 7 is the leftmost pixel, hence 0x80 >> b. The cast keeps characters from 80h up from
        // becoming negative indexes.
        bool ink = pc::Font8x8[static_cast<uint8_t>(text[i])][r] & (0x80 >> b);
        if (ink != (Pixel(shot, x + 8 * static_cast<int>(i) + b, y + r) != fill)) return false;
      }
  return true;
}

bool ErrorBoxShows(const Screen& shot, int error) { return ErrorBoxSays(shot, ErrorReason(error)); }

// Takes the first pixel in the band that is not colour 1 as the text's colour, draws the line
// afresh in that colour and compares the whole band, so leftover pixels beside the text count as
// differences too. The band is 384 x 8 pixels, room for 48 glyphs.
bool ErrorBoxSays(const Screen& shot, const std::string& why) {
  constexpr int X = 128, Y = 124, X2 = 511, Y2 = 131;
  uint8_t ink = 1;
  for (int y = Y; y <= Y2 && ink == 1; y++)
    for (int x = X; x <= X2 && ink == 1; x++) ink = Pixel(shot, x, y);
  Screen now = Capture();
  // The drawing calls work on video memory, so the shot is put there for the moment and the
  // present screen goes back before the comparison.
  std::memcpy(pc::Vram, shot.data(), shot.size());
  SetFillStyle(SolidFill, 1);
  Bar(X, Y, X2, Y2);
  SetColor(ink);
  OutTextXY(X, Y, Dos(why.c_str()));
  Screen expected = Capture();
  std::memcpy(pc::Vram, now.data(), now.size());
  for (int y = Y; y <= Y2; y++)
    for (int x = X; x <= X2; x++)
      if (Pixel(shot, x, y) != Pixel(expected, x, y)) return false;
  return true;
}

Screen Capture() {
  const uint8_t* p = &pc::Vram[0][0];
  return Screen(p, p + pc::ScreenWidth * pc::ScreenHeight);
}

void CaptureAt(Screen& into) {
  // Runs only when the script reaches this step, so the target must outlive the editor's run.
  pc::headless::Then([&into] { into = Capture(); });
}

void CaptureSettled(Screen& into) {
  pc::headless::Wait(3);
  CaptureAt(into);
}

static void Restore(const Screen& s) { std::memcpy(pc::Vram, s.data(), s.size()); }

// The fresh paint comes from the planes as they are at this call, not as they were when the shot
// was taken; a picture changed in between shows up as differing cells.
std::vector<Cell> CellsDifferingFromPlanes(const Screen& shot) {
  Screen now = Capture();
  RedrawRows(0, ShownRows - 1);
  Screen fresh = Capture();
  Restore(now);
  std::vector<Cell> cells;
  for (int y = 0; y < ShownRows; y++)
    for (int x = 0; x < ShownCols; x++) {
      bool differs = false;
      // One differing pixel settles a cell, so it is listed once; cells come row by row from the
      // top.
      for (int py = CellTop(y); py < CellTop(y) + 8 && !differs; py++)
        for (int px = CellLeft(x); px < CellLeft(x) + 8; px++)
          if (shot[py * pc::ScreenWidth + px] != fresh[py * pc::ScreenWidth + px]) differs = true;
      if (differs) cells.push_back({x, y});
    }
  return cells;
}

// Rows lie one after another without padding; x and y are not checked and must be on the screen.
uint8_t Pixel(const Screen& shot, int x, int y) { return shot[y * pc::ScreenWidth + x]; }

bool StatusShows(const Screen& shot, const std::string& text) {
  // A text too long for the box ends at its right edge; the menu bar's fill is around it.
  constexpr int Left = 560;
  // Up to 8 characters start at 570; 9 start at 639 - 72 = 567 and so end at pixel 638, the last
  // one compared.
  int textLeft = std::min(570, 639 - 8 * static_cast<int>(text.size()));
  Screen now = Capture();
  SetFillStyle(SolidFill, 1);
  Bar(Left, 1, 638, 8);
  SetColor(2);
  OutTextXY(textLeft, 1, text);
  Screen expected = Capture();
  Restore(now);
  for (int y = 1; y <= 8; y++)
    for (int x = Left; x <= 638; x++)
      if (Pixel(shot, x, y) != Pixel(expected, x, y)) return false;
  return true;
}

}  // namespace session
