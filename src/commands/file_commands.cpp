// The File menu: New, About and Quit with their boxes. The About box is removed by painting
// and redrawing the canvas rows under it; the goodbye box puts back its saved background.
#include "commands/file_commands.h"

#include <cstdio>

#include "canvas/canvas.h"
#include "canvas/changes.h"
#include "canvas/cursor.h"
#include "canvas/picture.h"
#include "canvas/picture_tag.h"
#include "commands/commands.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/file_dialog.h"
#include "files/file_tests.h"
#include "files/recovery.h"
#include "files/sauce.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "ui/console.h"
#include "ui/dialogs.h"
#include "ui/error_box.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/panels.h"
#include "ui/retrace.h"

uint8_t QuitFlag = 0;

namespace {
const char* const AboutLines[12] = {
    "              ░▒▓█████████████████████████████████████████████▓▒░",
    "                 ▄▀▀▄  █▄  █  ▄▀▀▀  █  █▄ ▄█   ▄▀▀▄  █",
    "                 █▄▄█  █ ▀▄█  ▀▀▀▄  █  █ ▀ █   █▄▄█  █",
    "                 █  █  █   █  ▄▄▄▀  █  █   █   █  █  █▄▄▄",
    "              ░▒▓█████████████████████████████████████████████▓▒░",
    "                       der Editor für ANSI-Bilder",
    "",
    "",
    "               V E R S I O N  2.0   ·   ansimal, für Zeichner von ANSI-Kunst",
    "",
    "                         Release Date: 01-09-1995",
    "     Ein Klick in dieses Fenster, und es kann losgehen.  Strg+Z: rückgängig.",
};
const char* const GoodbyeLines[5] = {
    "╔════════════════════╗",
    "║  auf Wiedersehen!  ║",
    "║  ──── ansimal ──── ║",
    "║     bis bald ...   ║",
    "╚════════════════════╝",
};
constexpr int AboutX1 = 1, AboutY1 = 82, AboutX2 = 639, AboutY2 = 201;
constexpr int GoodbyeBottom = 150;

std::string SaveOffer;  // name the next "Speichern" offers, from a file named before it existed
std::string CutFile;    // a file opened without its rows past the picture's last; "" for none
constexpr uint8_t PlainText = 1, Ansi = 2;  // as FormatChoice answers
uint8_t PictureFormat = 0;  // how PictureName was last read or written; 0 while it has no file
}  // namespace

std::string PictureName;

// --- The picture's tag: its name and SAUCE record, for the undo history and the recovery copy ---

// Each part as its length (four bytes, lowest first) and its bytes.
static void PutPart(std::string& out, const std::string& part) {
  for (int i = 0; i < 4; i++) out += static_cast<char>(part.size() >> (8 * i) & 0xFF);
  out += part;
}

static bool TakePart(const std::string& in, size_t& at, std::string& part) {
  if (in.size() - at < 4) return false;
  size_t n = 0;
  for (int i = 3; i >= 0; i--) n = n << 8 | static_cast<uint8_t>(in[at + i]);
  at += 4;
  if (in.size() - at < n) return false;
  part = in.substr(at, n);
  at += n;
  return true;
}

// The name goes with how it was written (Ctrl+S writes that way) and whether its file was cut.
static std::string TakeTag() {
  std::string tag;
  PutPart(tag, PictureName);
  PutPart(tag, std::string(1, static_cast<char>(PictureFormat)));
  PutPart(tag, CutFile);
  PutPart(tag, PictureSauce.Present ? PictureSauce.Comments : "");
  PutPart(tag, PictureSauce.Present ? PictureSauce.Record : "");
  return tag;
}

// A tag that is not whole, or whose format or record is none, changes nothing.
static void PutTag(const std::string& tag) {
  size_t at = 0;
  std::string name, format, cut;
  Sauce s;
  if (!TakePart(tag, at, name) || !TakePart(tag, at, format) || !TakePart(tag, at, cut) ||
      !TakePart(tag, at, s.Comments) || !TakePart(tag, at, s.Record) || at != tag.size())
    return;
  if (format.size() != 1 || static_cast<uint8_t>(format[0]) > Ansi) return;
  s.Present = !s.Record.empty();
  if (s.Present && !SauceWhole(s)) return;
  PictureName = name;
  PictureFormat = static_cast<uint8_t>(format[0]);
  CutFile = cut;
  PictureSauce = s;
}

void FileCommandsReset() {
  PictureName.clear();
  PictureFormat = 0;
  SaveOffer.clear();
  CutFile.clear();
  UsePictureTag(TakeTag, PutTag);
}

void AboutBox() {
  ZoomOpen(AboutX1, AboutY1, AboutX2, AboutY2, 2, 3);
  WaitRetrace();
  Panel3D(AboutX1, AboutY1, AboutX2, AboutY2, 2, 1, 3);
  SetColor(2);
  for (int i = 0; i < 12; i++) OutTextXY(5, 90 + 8 * i, Dos(AboutLines[i]));
  MouseShow();
  while (!MouseClickIn(AboutX1, AboutY1, AboutX2, 200, 1)) {
  }
  MouseHide();
  WaitRetrace();
  Panel3D(AboutX1, AboutY1, AboutX2, AboutY2, 7, 7, 7);
  WaitRetrace();
  ZoomClose(AboutX1, AboutY1, AboutX2, AboutY2, 2, 3, 7, 7);
  RedrawRows(9, 23);
  FlushKeys();
}

void GoodbyeBox() {
  WaitRetraces(21);
  OpenDialogArea(GoodbyeBottom);
  FlushKeys();
  ZoomOpen(DialogX1, DialogY1, DialogX2, GoodbyeBottom, 2, 3);
  Panel3D(DialogX1, DialogY1, DialogX2, GoodbyeBottom, 2, 1, 3);
  SetColor(9);
  for (int i = 0; i < 5; i++) OutTextXY(215, 102 + 8 * i, Dos(GoodbyeLines[i]));
  WaitRetraces(101);
  CloseDialog(GoodbyeBottom);
  WaitRetraces(21);
}

// A blank picture has nothing to lose, but after unsaved work it stays unsaved: that work is
// still the one to keep a copy of.
void CmdNew() {
  bool saved = !PictureHasUnsavedChanges();
  PictureReset();
  PictureName.clear();
  PictureFormat = 0;
  SauceReset();
  if (saved) {
    MarkPictureSaved();
    RemoveRecoveryCopy();
  }
  Panel3D(0, 10, 639, 250, 7, 7, 7);
  ToggleCursorMark();
}

// Open and Save give the user's colours back (a file read sets its own); the canvas is redrawn
// after them with the cursor at (0, 0) (by RunCommand for the menu items).
static void RestoreColours(uint8_t fore, uint8_t back) {
  ForeColor = fore;
  BackColor = back;
}

// A name that exists is read when it is a regular file that opens for reading; anything else
// there (a folder, a device, a file without read access) is refused with the error box, and
// so is a name that stands for no one host file.
static void OpenChosen(const std::string& name) {
  if (name.empty()) return;
  int error = NameRefused(name);
  bool tooManyRows = false;
  if (error == pc::DosOk) {
    if (!pc::DosExists(name)) return;
    error = FileReadable(name) ? ReadAnsi(name, &tooManyRows) : pc::DosAccessDenied;
  }
  if (error == pc::DosReadStopped) return;  // the program ends at its next retrace
  if (error != pc::DosOk) {
    ErrorBox("Datei konnte nicht gelesen werden.", error);
    return;
  }
  MarkPictureSaved();
  PictureName = name;
  PictureFormat = LastFileWasPlainText() ? PlainText : Ansi;
  SaveOffer.clear();
  CutFile = tooManyRows ? name : "";
  if (tooManyRows) ErrorBoxLines("Die Datei hat mehr als 9999 Zeilen;", "die ersten 9999 sind geöffnet.");
}

void CmdOpen() {
  uint8_t fore = ForeColor, back = BackColor;
  std::string name;
  FileDialog(name, Dos("Datei Öffnen"));
  OpenChosen(name);
  RestoreColours(fore, back);
}

void OpenHostFile(const std::string& hostPath) {
  uint8_t fore = ForeColor, back = BackColor;
  std::string path, name;
  bool named = pc::DosPathOfHost(hostPath, path);
  PathTarget t = named ? FileDialogFollow(path, name) : PathTarget::Missing;
  if (t == PathTarget::Missing) {
    ErrorBox("Datei konnte nicht gelesen werden.", pc::DosPathNotFound);
  } else if (t == PathTarget::File && pc::DosExists(path)) {
    OpenChosen(path);
  } else if (t == PathTarget::File) {
    PictureName = path;
    PictureFormat = 0;
    SaveOffer = name;
  }
  RestoreColours(fore, back);
  RedrawCanvasFromHome();
}

// A file opened without its last rows would lose them.
static bool MayShorten(const std::string& name) {
  return name != CutFile || ConfirmBox(Dos("Datei wird kürzer, OK ?")) == 1;
}

static bool MayWrite(const std::string& name) {
  if (FileExists(name) && ConfirmBox(Dos("File schon da, trotzem ?")) != 1) return false;
  return MayShorten(name);
}

// No file holds these characters as characters; no escape for them is known to the readers
// of the format, and a stand-in would change the picture without a word. So the user
// decides, before anything is written, with each such character named.
static bool MayLoseChars() {
  std::string lost = UnstorableChars();
  if (lost.empty()) return true;
  std::string list;
  for (char ch : lost) {
    char hex[8];
    std::snprintf(hex, sizeof hex, " %02Xh  ", static_cast<uint8_t>(ch));
    list += pc::Cp437ToUtf8(std::string(1, ch)) + hex;
  }
  std::string why = list + "gehen verloren.";
  return WarningBox("Nicht jedes Zeichen passt in die Datei:", why.c_str()) == 1;
}

// What the file cannot hold (colours in plain text, the characters above) is not on disk: the
// picture then stays unsaved, and its recovery copy stays.
static void WritePicture(const std::string& name, uint8_t format) {
  int error = format == PlainText ? WritePlainText(name) : WriteAnsi(name);
  if (error != pc::DosOk) {
    ErrorBox("Datei konnte nicht gespeichert werden.", error);
    return;
  }
  if (ReadsBackAsPicture(format == PlainText ? EncodePlainText() : EncodeAnsi())) {
    MarkPictureSaved();
    RemoveRecoveryCopy();
  }
  PictureName = name;
  PictureFormat = format;
  if (name == CutFile) CutFile.clear();
}

void CmdSave() {
  uint8_t fore = ForeColor, back = BackColor;
  std::string name;
  FileDialogOffer(SaveOffer);
  SaveOffer.clear();
  FileDialog(name, Dos("Datei speichern"));
  if (!name.empty()) {
    uint8_t format = FormatChoice(Dos(">> Format wählen <<"));
    if (format != 0 && MayWrite(name) && MayLoseChars()) WritePicture(name, format);
  }
  RestoreColours(fore, back);
}

void CmdSaveInPlace() {
  if (PictureFormat == 0) {
    CmdSave();
    RedrawCanvasFromHome();
  } else if (MayShorten(PictureName) && MayLoseChars()) {
    WritePicture(PictureName, PictureFormat);
  }
}

void CmdAbout() {
  uint8_t fore = ForeColor, back = BackColor;
  uint16_t x = CursorX, y = CursorY;
  AboutBox();
  ForeColor = fore;
  BackColor = back;
  CursorX = x;
  CursorY = y;
  if (8 < CursorY && CursorY < 24) ToggleCursorMark();
}

void CmdQuit() {
  if (ConfirmBox(Dos(">> Wirklich Beenden ? <<")) == 0) return;
  GoodbyeBox();
  QuitFlag = 1;
  ClearDevice();
  ZoomClose(0, 0, 640, 350, 2, 3, 0, 0);
}
