// Start-up brings the machine into the state every other module takes for granted; shut-down
// gives it back, in the folder the program was started from.
#include "app/program.h"

#include <cstdio>
#include <cstdlib>

#include "app/font_drive.h"
#include "app/main_loop.h"
#include "app/main_screen.h"
#include "app/palette.h"
#include "app/window_title.h"
#include "canvas/canvas.h"
#include "canvas/changes.h"
#include "canvas/cursor.h"
#include "canvas/typing.h"
#include "canvas/undo.h"
#include "commands/block_commands.h"
#include "commands/effects.h"
#include "commands/file_commands.h"
#include "files/file_dialog.h"
#include "files/recovery.h"
#include "files/sauce.h"
#include "joint/joint.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/signals.h"
#include "textgen/font_module.h"
#include "textgen/tdf_glyphs.h"
#include "ui/console.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/retrace.h"

std::string StartDir;

namespace {
// The cursor mark is the palette cell of the medium shade B1h, row 0, column 18.
constexpr int SpriteX1 = 302, SpriteY1 = 257, SpriteX2 = 309, SpriteY2 = 264;
}  // namespace

static unsigned CursorSpriteSize() { return ImageSize(1, 1, 8, 8); }
static unsigned RowImageSize() { return ImageSize(0, 0, 640, 8); }

void ResetProgramState() {
  CanvasReset();
  ResetChanges();
  RecoveryReset();
  MainScreenReset();
  MainLoopReset();
  ClipboardReset();
  EliteRandomReset();
  ConsoleReset();
  FontModuleReset();
  TdfGlyphsReset();
  UndoReset();
  FileCommandsReset();
  SauceReset();
  WindowTitleReset();
  joint::JointReset();
}

void StartUp() {
  ResetProgramState();
  ClearCanvas();
  FileDialogReset();
  StartDir = CurDir;
  MapFontDrive();
  InitGraph(Detect, "");
  SetGraphMode(1);
  MouseReset();
  MouseLimits(2, 1, 637, 348);
  MouseMoveTo(100, 50);
  LoadPalette();
  WaitRetraces(11);
  DrawMainScreen();
  CursorSprite = GetMem(CursorSpriteSize());
  RowImage = GetMem(RowImageSize());
  GetImage(SpriteX1, SpriteY1, SpriteX2, SpriteY2, CursorSprite);
}

// By the start folder's own host names: its DOS path StartDir may fit a sibling listed alike.
static void ReturnToStartDir() { pc::DosReturnToStartFolder(); }

void ShutDown() {
  WaitRetrace();
  FreeMem(CursorSprite, CursorSpriteSize());
  FreeMem(RowImage, RowImageSize());
  RestoreCrtMode();
  ReturnToStartDir();
}

// A signal's end: the picture's copy first, then out at once, whatever dialog is open.
static void EndBySignal() {
  WriteRecoveryNow();
  std::exit(0);
}

// Once a retrace, also inside dialogs and commands; never twice at once, as writing a copy
// may look at the time and so start the next retrace's work.
static void ProgramRetraceWork() {
  static bool busy = false;
  if (busy) return;
  busy = true;
  if (EndSignalled()) EndBySignal();
  RecoveryTick(pc::CurrentHost().Now());
  pc::RetraceWorkDue = RecoveryDue();
  busy = false;
}

int RunProgram(const std::string& startFile) {
  if (RegisterBGIdriver() < 0) return 0;
  // Without its real folder, C: would have to stand for another one, and saves land there.
  if (pc::DosStartFolderLost()) {
    std::fputs("ansimal: the current folder cannot be found (removed, or a folder above it "
               "cannot be read); start ansimal in a folder that exists\n", stderr);
    return 1;
  }
  StartUp();
  joint::JointBegin();
  pc::RetraceWork = ProgramRetraceWork;
  AboutBox();
  CursorX = 0;
  CursorY = 0;
  if (!startFile.empty()) {
    ToggleCursorMark();  // an undo step begins and ends with the mark shown
    RunAsStep([&startFile] { OpenHostFile(startFile); });
    ToggleCursorMark();  // the main loop puts the mark up itself
  }
  OfferRecoveredPictures();
  MouseShow();
  MainLoop();
  joint::JointFinish();
  EndRecovery();
  pc::RetraceWork = nullptr;
  ShutDown();
  return 0;
}
