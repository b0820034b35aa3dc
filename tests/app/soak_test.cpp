// A long run through the real main loop, its input chosen by a seeded generator: typing and the
// editing keys, clicks on every part of the screen, drags that mark blocks, and every menu
// command with its dialogs, answered or cancelled. Files are written only into a folder of the
// test's own. The editor must come through it running, with the pointer shown, the cursor on
// the canvas and the screen showing the planes whenever it waits for input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/main_screen.h"
#include "app/program.h"
#include "canvas/canvas.h"
#include "canvas/typing.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/mouse_driver.h"
#include "pc/vga.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace fs = std::filesystem;
namespace hl = pc::headless;

namespace {

constexpr long Events = 100000;       // keys, clicks, drags and moves in the whole run
constexpr long EventsPerChunk = 400;  // scheduled at a time, so the script stays short
constexpr int CheckWait = 30;         // retraces of quiet before the screen is compared

std::mt19937 Rng;
long Scheduled = 0;  // events scheduled so far
std::vector<std::string> Problems;

int Pick(int n) { return static_cast<int>(Rng() % static_cast<unsigned>(n)); }
int Between(int lo, int hi) { return lo + Pick(hi - lo + 1); }

// Keys come two retraces apart, as fast as the loop takes typed characters in insert mode
// (the row shift waits for a retrace, the status line for another). Faster keys would pile up
// in the type-ahead buffer, and a click that comes while the loop is busy with them is missed.
void Key(uint8_t ch, uint8_t scan, uint8_t shift = 0) {
  hl::Key(ch, scan, shift);
  hl::Wait(1);
  Scheduled++;
}
void Click(int x, int y, int button = 0) {
  hl::Click(x, y, button);
  Scheduled++;
}
void Text(const std::string& cp437) {
  for (char c : cp437) Key(static_cast<uint8_t>(c), 0);
}

// Random numbers are drawn one statement at a time, so every compiler plays the same script.
// A click inside an area's strict bounds.
void ClickIn(const Area& a) {
  int x = Between(a.x1 + 1, a.x2 - 1);
  Click(x, Between(a.y1 + 1, a.y2 - 1));
}
void ClickCanvas(int button = 0) {
  int x = CellPx(Pick(ShownCols));
  Click(x, CellPy(Pick(ShownRows)), button);
}

void TypeSomething() {
  int kind = Pick(10);
  if (kind < 7) Key(static_cast<uint8_t>(Between(0x20, 0x7E)), 0);
  else if (kind < 9) Key(static_cast<uint8_t>(Between(0x80, 0xB0)), 0);
  else Key(0xE1, 0);  // sharp s
}

void EditingKey() {
  static const uint8_t Moves[] = {ScanLeft, ScanRight, ScanUp, ScanDown};
  int kind = Pick(20);
  if (kind < 10) Key(0, Moves[Pick(4)]);
  else if (kind < 13) Key(0, static_cast<uint8_t>(Between(ScanF1, ScanF10)));
  else if (kind < 14) Key(0, ScanInsert);
  else if (kind < 16) Key(0, ScanDelete);
  else if (kind < 18) Key(KeyBackspace, 0x0E);
  else if (kind < 19) Key(KeyEnter, 0x1C);
  else Key(25, 0x15, pc::ShiftCtrl);  // Ctrl+Y
}

void Drag() {
  int x1 = CellPx(Pick(ShownCols));
  int y1 = CellPy(Pick(ShownRows));
  int x2 = CellPx(Pick(ShownCols));
  hl::Drag(x1, y1, x2, CellPy(Pick(ShownRows)));
  Scheduled += 2;
}

void PanelClick() {
  int kind = Pick(10);
  if (kind < 5) ClickIn(PaletteArea);
  else if (kind < 7) ClickIn(ForeSwatchArea);
  else if (kind < 9) ClickIn(BackSwatchArea);
  else if (Pick(4) == 0) ClickIn(InsertArea);
  else ClickIn(AdvanceArea);
}

void Item(Menu menu, int item) {
  ChooseItem(menu, item);
  Scheduled += 3;
}

// The file dialog is left with Abbruch, or given a name in its folder, the test's own.
void CancelFileDialog() { Click(400, 62); }
void NameInOurFolder(const std::string& name) {
  EnterFileName(name);
  Scheduled += 8 + static_cast<long>(name.size());
}

void FileCommand() {
  switch (Pick(6)) {
    case 0:
      Item(FileMenu, 0);  // New
      break;
    case 1:
      Item(FileMenu, 1);  // Open
      if (Pick(2)) CancelFileDialog();
      else NameInOurFolder("soak.ans");
      break;
    case 2:
      Item(FileMenu, 2);  // Save, as Ansi or Text, over the old file when it is there
      if (Pick(3) == 0) {
        CancelFileDialog();
        break;
      }
      NameInOurFolder(Pick(2) ? "soak.ans" : "soak.txt");
      Click(Pick(2) ? 290 : 230, 135);
      hl::Wait(15);
      Key(KeyEnter, 0x1C);  // the overwrite question, or a new line when there was none
      hl::Wait(15);
      Key(KeyEnter, 0x1C);  // the question about characters no file holds, or a new line
      break;
    case 3:
      Item(FileMenu, 4);  // About
      hl::Wait(10);
      Click(320, 150);
      break;
    default:
      Item(FileMenu, 6);  // Quit, answered Abbruch
      Key(KeyEsc, 1);
      break;
  }
  hl::Wait(15);
}

void EditCommand() {
  int item = Pick(6);
  if (item == 5) item = 6;  // the separator
  Item(EditMenu, item);
  if (item == 0) {  // mark a block corner by corner, or give up at a question
    for (int corner = 0; corner < 2; corner++) {
      if (Pick(8) == 0) {
        Key(KeyEsc, 1);
        break;
      }
      Key(KeyEnter, 0x1C);
      hl::Wait(10);
      ClickCanvas();
      hl::Wait(10);
    }
  }
  hl::Wait(10);
}

void EffectsCommand() {
  static const int Items[] = {0, 2, 3, 4, 6, 7, 8, 10};
  int item = Items[Pick(8)];
  Item(EffectsMenu, item);
  if (item == 0) {  // the frame chooser: a sample, a palette character, or Esc
    static const int SampleX[4] = {224, 255, 286, 224}, SampleY[4] = {135, 135, 135, 152};
    hl::Wait(15);
    int choice = Pick(6);
    if (choice < 4) {
      Click(SampleX[choice], SampleY[choice]);
    } else if (choice == 4) {
      Click(270, 152);
      hl::Wait(3);
      ClickIn(PaletteArea);
    } else {
      Key(KeyEsc, 1);
    }
  } else if (item == 10) {  // the text generator: a font, some text, mostly Abbruch
    if (Pick(5) == 0) {
      CancelFileDialog();
    } else {
      NameInOurFolder("blocks.chr");
      size_t length = static_cast<size_t>(Between(0, 4));
      Text(std::string(length, static_cast<char>(Between('a', 'z'))));
      hl::Wait(2);
      if (Pick(4) == 0) Key(KeyEnter, 0x1C);
      else if (Pick(2)) Click(550, 212);
      else Key(KeyEsc, 1);
    }
  }
  hl::Wait(15);
}

void Action() {
  int kind = Pick(100);
  if (kind < 45) TypeSomething();
  else if (kind < 65) EditingKey();
  else if (kind < 77) ClickCanvas();
  else if (kind < 82) Drag();
  else if (kind < 90) PanelClick();
  else if (kind < 91) ClickCanvas(1);  // the right button, taken as Esc
  else if (kind < 96) EditCommand();
  else if (kind < 98) EffectsCommand();
  else FileCommand();
}

bool MarksSane() {
  if (BlockX1 == NoMark) return BlockY1 == NoMark && BlockX2 == NoMark && BlockY2 == NoMark;
  return BlockX1 <= BlockX2 && BlockX2 < ShownCols && BlockY1 <= BlockY2 && BlockY2 < ShownRows;
}

// Typing and row slides move screen strips with a marked block's highlight in them, so the
// screen shows the planes only after a full repaint: the block is unmarked and Open cancelled,
// which repaints every row and puts the cursor at (0, 0). Then the loop waits for input with
// the pointer shown, and nothing but the cursor mark differs from the planes.
void CheckWhileWaiting(long events) {
  std::string after = " after " + std::to_string(events) + " events";
  if (pc::VisibilityLevel() != 0)
    Problems.push_back("pointer level " + std::to_string(pc::VisibilityLevel()) + after);
  if (CursorX != 0 || CursorY != 0) Problems.push_back("cursor not at (0, 0)" + after);
  if (!MarksSane()) Problems.push_back("block marks out of order" + after);
  std::vector<Cell> odd = CellsDifferingFromPlanes(Capture());
  if (odd != std::vector<Cell>{{0, 0}})
    Problems.push_back(std::to_string(odd.size()) + " cells differ from the planes" + after);
}

void RepaintAndCheck() {
  Item(EditMenu, 1);
  Item(FileMenu, 1);
  CancelFileDialog();
  hl::Wait(CheckWait);
  long events = Scheduled;
  hl::Then([events] { CheckWhileWaiting(events); });
}

// Every change of the framebuffer from one retrace to the next comes with a drawing call counted
// for it: the window and the page look at the framebuffer only when the count has moved, so an
// uncounted change would never be shown. Checked over the first events, where every kind of
// action has come many times (at every retrace over the whole run would take a minute under
// the sanitizers).
constexpr long CountCheckedEvents = 5000;
uint8_t LastFrame[pc::ScreenHeight][pc::ScreenWidth];
uint64_t LastWrites = 0;
void CheckEveryChangeIsCounted() {
  if (pc::VramWrites == LastWrites && std::memcmp(LastFrame, pc::Vram, sizeof LastFrame) != 0)
    Problems.push_back("the framebuffer changed without a counted drawing call by retrace " +
                       std::to_string(pc::RetraceCount()) + ", after " + std::to_string(Scheduled) + " events");
  std::memcpy(LastFrame, pc::Vram, sizeof LastFrame);
  LastWrites = pc::VramWrites;
  if (Scheduled < CountCheckedEvents) hl::CallAt(pc::RetraceCount() + 1, CheckEveryChangeIsCounted);
}

void ScheduleChunk() {
  hl::CursorToNow();
  for (long end = Scheduled + EventsPerChunk; Scheduled < end && Scheduled < Events;) Action();
  RepaintAndCheck();
  if (Scheduled < Events) {
    hl::Then(ScheduleChunk);
    return;
  }
  hl::Then([] { QuitFlag = 1; });  // the end, without the Quit question
  hl::Key(0, 0xFF);               // wakes the loop; no key acts on this scan code
}

}  // namespace

TEST(Soak, HundredThousandEventsThroughTheMainLoop) {
  char tmpl[] = "/tmp/ansimal-soak-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string host = tmpl;
  fs::copy_file(fs::path(ANSIMAL_SOURCE_FONT_DIR) / "blocks.chr", host + "/blocks.chr");
  fs::path oldCwd = fs::current_path();
  fs::current_path(host);
  Rng.seed(20251222);
  Scheduled = 0;
  Problems.clear();
  Begin();
  std::memcpy(LastFrame, pc::Vram, sizeof LastFrame);
  LastWrites = pc::VramWrites;
  CheckEveryChangeIsCounted();
  ScheduleChunk();
  int exitCode = RunProgram();
  fs::current_path(oldCwd);
  EXPECT_EQ(exitCode, 0);
  EXPECT_GE(Scheduled, Events);
  for (const std::string& p : Problems) ADD_FAILURE() << p;
  EXPECT_EQ(pc::VisibilityLevel(), 0) << "the pointer is shown";
  EXPECT_LT(CursorX, ShownCols);
  EXPECT_LT(CursorY, ShownRows);
  EXPECT_TRUE(MarksSane());
  EXPECT_TRUE(fs::exists(host + "/soak.ans") && fs::exists(host + "/soak.txt")) << "saves ran";
  for (const auto& e : fs::directory_iterator(host)) {
    std::string name = e.path().filename();
    EXPECT_TRUE(name == "soak.ans" || name == "soak.txt" || name == "blocks.chr") << name;
  }
  fs::remove_all(host);
}
