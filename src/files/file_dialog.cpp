// The file dialog's state lives while it is open: the two lists gathered by DOS directory
// searches, their scroll positions, the selection and the name text. Directory and mask changes
// rebuild everything from CurDir; closing turns the chosen name into a full path.
#include "files/file_dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "ui/console.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/panels.h"
#include "ui/retrace.h"

std::string FileMask = "*.ans";
std::string CurDir;

namespace {
struct Box {
  int X1, Y1, X2, Y2;
};

// --- Layout: pixels, both corners included; console cells (column, row), 1-based ---
constexpr Box Body = {180, 40, 446, 200};
constexpr int TitleRight = 440, TitleY = 45;
constexpr int LabelColour = 2, TitleColour = 3, ButtonTextColour = 1, ListTextColour = 14;
constexpr Box NameField = {188, 55, 311, 70};
constexpr int NameCol = 25, NameRow = 5;
constexpr Box OkButton = {316, 55, 370, 70};
constexpr Box CancelButton = {375, 55, 439, 70};
constexpr Box FileBox = {188, 83, 311, 183};
constexpr Box FileBar = {289, 83, 310, 183};
constexpr Box DirBox = {316, 83, 439, 183};
constexpr Box DirBar = {417, 83, 438, 183};
constexpr int FileCol = 25, FileArrowCol = 38, DirCol = 41, DirArrowCol = 54;
constexpr int FirstListRow = 7;  // console row of a list's first row; seven rows follow
constexpr Box PathBar = {188, 187, 439, 195};
constexpr int PathX = 188, PathY = 188;

// --- Click regions ---
constexpr Box FileRows = {188, 83, 288, 181};
constexpr Box FileUp = {289, 83, 310, 133};
constexpr Box FileDown = {289, 134, 310, 183};
constexpr Box DirRows = {316, 83, 416, 183};
constexpr Box DirUp = {417, 83, 438, 134};
constexpr Box DirDown = {417, 134, 438, 183};
constexpr int RowsTop = 83, RowPitch = 14;  // pixel row of a list's first row, row height

// --- Contents ---
constexpr int ListPlaces = 301;
constexpr int MaxDirNames = ListPlaces - 4;  // the four drive entries always fit behind them
constexpr int ListRows = 7;
constexpr int ShownChars = 12;     // of a name, in a list row and in the name field
constexpr int MaxNameLength = 255;  // typed into the name field, a path too
constexpr size_t MaxPathShown = 30;
constexpr size_t PathLineChars = 31;  // what the bar holds; a long host folder name is cut
constexpr int NoSelection = -1;
constexpr uint8_t DirAttrs = 0x10, FileAttrs = 0x25;  // search attributes
constexpr char DriveOpen = 0x10, DriveClose = 0x11;   // triangles around a drive entry
constexpr uint8_t UpArrow = 0x1E, DownArrow = 0x1F;
constexpr uint8_t Backspace = 8, Enter = 13, Esc = 27;
constexpr int CaretRow = 6;  // canvas row of the caret; its column is 24 + shown characters
constexpr int CaretCol = 24;
constexpr int BeepHz = 500, BeepMs = 50;

struct List {
  std::string Names[ListPlaces];  // as the search reports them; rows show the first 12 bytes
  std::string Hosts[ListPlaces];  // each row's own host name; empty for a drive entry
  int Count;                      // entries, drive entries included
  int Top;                        // index of the entry in the first row
  int Col;                        // console column of the rows
};

struct DialogState {
  std::string Title;   // code page 437, as the caller gave it
  std::string Name;    // text of the name field, up to MaxNameLength
  std::string Chosen;  // name taken with Enter or OK; empty when none was given
  std::string Offered; // name the caller offered, shown instead of the mask; may be empty
  std::string Path;    // the full DOS path a typed path chose, else empty
  int Selected;        // index into Files of the file last clicked, or NoSelection
  bool Ok, Cancel;     // end the dialog
};

List Files = {{}, {}, 0, 0, FileCol};
List Dirs = {{}, {}, 0, 0, DirCol};
DialogState State;
std::string NextOffer;  // FileDialogOffer's name, for the next opening only
}  // namespace

void FileDialogReset() {
  FileMask = "*.ans";
  CurDir = pc::DosCurrentDir();
  NextOffer.clear();
}

bool FileDialogGoTo(const std::string& folder) {
  char before = pc::DosCurrentDrive();
  bool drive = folder.size() >= 2 && folder[1] == ':';
  if (drive && pc::DosSetDrive(folder[0]) != pc::DosOk) return false;
  if (pc::DosChangeDir(folder) != pc::DosOk) {
    pc::DosSetDrive(before);
    return false;
  }
  CurDir = pc::DosCurrentDir();
  return true;
}

PathTarget FileDialogFollow(const std::string& path, std::string& name) {
  if (FileDialogGoTo(path)) return PathTarget::Folder;
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos && path.size() >= 2 && path[1] == ':') cut = 1;
  std::string folder = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  if (!folder.empty() && !FileDialogGoTo(folder)) return PathTarget::Missing;
  name = path.substr(cut == std::string::npos ? 0 : cut + 1);
  return PathTarget::File;
}

void FileDialogOffer(const std::string& name) { NextOffer = name; }

static bool Pressed(const Box& b) { return MouseClickIn(b.X1, b.Y1, b.X2, b.Y2, 1); }

static std::string JoinDir(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '\\') return dir + name;
  return dir + '\\' + name;
}

std::string ShortPath(const std::string& dir) {
  if (dir.size() <= MaxPathShown) return dir;
  size_t first = dir.find('\\'), last = dir.rfind('\\');
  return dir.substr(0, first + 1) + "..\\..\\..\\" + dir.substr(last + 1);
}

// --- Drawing ---

static void WriteAt(int col, int row, const std::string& text) {
  GotoXY(col, row);
  ConsoleWrite(text);
}

// The field shows the end of a name longer than itself, so the caret stays inside.
static void WriteNameField(const std::string& name) {
  TextColor(ListTextColour);
  WriteAt(NameCol, NameRow,
          name.size() > ShownChars ? name.substr(name.size() - ShownChars) : name);
}

static void Label(int x, int y, int colour, const std::string& text) {
  SetColor(colour);
  OutTextXY(x, y, text);
}

static void Button(const Box& b, int fill, int textX, const char* text) {
  Panel3D(b.X1, b.Y1, b.X2, b.Y2, 3, fill, 2);
  Label(textX, b.Y1 + 4, ButtonTextColour, Dos(text));
}

static void ListFrame(const Box& box, const Box& bar, int arrowCol) {
  Panel3D(box.X1, box.Y1, box.X2, box.Y2, 3, 7, 2);
  Frame3D(bar.X1, bar.Y1, bar.X2, bar.Y2, 3, 2);
  TextColor(LabelColour);
  WriteAt(arrowCol, FirstListRow, std::string(1, UpArrow));
  WriteAt(arrowCol, FirstListRow + ListRows - 1, std::string(1, DownArrow));
}

static void DrawLayout() {
  const std::string& t = State.Title;
  Label(TitleRight - 8 * static_cast<int>(t.size()), TitleY, TitleColour, t);
  Label(188, 45, LabelColour, Dos("Name:"));
  Panel3D(NameField.X1, NameField.Y1, NameField.X2, NameField.Y2, 3, 7, 2);
  Button(OkButton, 9, 335, "OK");
  Button(CancelButton, 8, 380, "Abbruch");
  Label(188, 73, LabelColour, Dos("Proggy:"));
  Label(316, 73, LabelColour, Dos("Directory:"));
  ListFrame(FileBox, FileBar, FileArrowCol);
  ListFrame(DirBox, DirBar, DirArrowCol);
  Panel3D(PathBar.X1, PathBar.Y1, PathBar.X2, PathBar.Y2, 7, 7, 7);
  Label(PathX, PathY, TitleColour, ShortPath(CurDir).substr(0, PathLineChars));
}

static void WriteRow(const List& list, int row) {
  int index = list.Top + row;
  if (index < list.Count)
    WriteAt(list.Col, FirstListRow + row, list.Names[index].substr(0, ShownChars));
}

static void ShowFirstRows(const List& list) {
  TextColor(ListTextColour);
  for (int row = 0; row < ListRows; row++) WriteRow(list, row);
}

// --- Building the contents ---

static void AddRow(List& list, const pc::DosSearch& s) {
  list.Names[list.Count] = s.Name;
  list.Hosts[list.Count++] = s.HostName;
}

// A root reports no "." or "..", as DOS does, whatever the host folder behind the drive holds.
static void GatherDirs() {
  pc::DosSearch s;
  for (int e = pc::DosFindFirst(JoinDir(CurDir, "*.*"), DirAttrs, s);
       e == pc::DosOk && Dirs.Count < MaxDirNames; e = pc::DosFindNext(s))
    if (s.Attr == DirAttrs) AddRow(Dirs, s);
  pc::DosFindClose(s);
}

static void GatherFiles() {
  pc::DosSearch s;
  for (int e = pc::DosFindFirst(JoinDir(CurDir, FileMask), FileAttrs, s);
       e == pc::DosOk && Files.Count < ListPlaces; e = pc::DosFindNext(s))
    if (s.Attr != DirAttrs) AddRow(Files, s);
  pc::DosFindClose(s);
}

static void AppendDrives() {
  for (char letter = 'A'; letter <= 'D'; letter++) {
    Dirs.Hosts[Dirs.Count] = "";
    Dirs.Names[Dirs.Count++] = std::string(1, DriveOpen) + " LW " + letter + ": " + DriveClose;
  }
}

// std::string compares its bytes unsigned, a name that begins another coming first. Rows
// listed alike keep their host names beside them, in the host names' order.
static void SortList(List& list) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < list.Count; i++) rows.emplace_back(list.Names[i], list.Hosts[i]);
  std::sort(rows.begin(), rows.end());
  for (int i = 0; i < list.Count; i++) {
    list.Names[i] = rows[i].first;
    list.Hosts[i] = rows[i].second;
  }
}

static void BuildContents() {
  State.Name = State.Offered.empty() ? FileMask : State.Offered;
  DrawLayout();
  WriteNameField(State.Name);
  State.Selected = NoSelection;
  Files.Top = Dirs.Top = 0;
  Files.Count = Dirs.Count = 0;
  GatherDirs();
  GatherFiles();
  AppendDrives();
  SortList(Files);
  SortList(Dirs);
  ShowFirstRows(Files);
  ShowFirstRows(Dirs);
  MouseShow();
}

// --- Editing the name ---

static void ToggleCaret() {
  CursorX = static_cast<uint16_t>(CaretCol + std::min<size_t>(State.Name.size(), ShownChars));
  CursorY = CaretRow;
  ToggleCursorMark();
}

static void EraseLast() {
  size_t n = State.Name.size();
  if (n == 0) return;
  State.Name.pop_back();
  TextColor(ListTextColour);
  if (n <= ShownChars)
    WriteAt(CaretCol + static_cast<int>(n), NameRow, " ");
  else
    WriteNameField(State.Name);
}

static void Append(uint8_t key) {
  if (State.Name.size() >= MaxNameLength) return;
  State.Name += static_cast<char>(key);
  WriteNameField(State.Name);
}

static bool TakeTypedPath();
static std::string MaskOfTyped(const std::string& typed);

// Keys only; the mouse is not looked at until Enter or Esc. An extended key arrives as 0 and
// its scan code, and both join the text.
static void EditName() {
  if (State.Selected != NoSelection) State.Name = Files.Names[State.Selected];
  MouseHide();
  uint8_t key;
  do {
    ToggleCaret();
    key = ReadKey();
    ToggleCaret();
    if (key == Backspace)
      EraseLast();
    else if (key != Enter && key != Esc)
      Append(key);
  } while (key != Enter && key != Esc);
  if (State.Name.find('*') != std::string::npos) {
    FileMask = MaskOfTyped(State.Name);
    State.Offered.clear();
    BuildContents();
    return;
  }
  if (key == Enter && TakeTypedPath()) return;
  if (key == Enter) {
    State.Ok = true;
    State.Chosen = State.Name;
  } else {
    State.Cancel = true;
  }
  MouseShow();
}

// --- Selecting and scrolling ---

static int RowAt() {
  int x, y;
  MousePos(x, y);
  return (y - RowsTop) / RowPitch;
}

static void SelectFile() {
  int index = Files.Top + RowAt();
  if (index >= Files.Count || index == State.Selected) return;
  State.Selected = index;
  WaitRetrace();
  TextColor(ListTextColour);
  WriteAt(NameCol, NameRow, std::string(ShownChars, ' '));
  WriteNameField(Files.Names[index]);
}

// Holding the button keeps scrolling, one row per six retraces.
static void Scroll(List& list, int step) {
  if (step < 0 && list.Top == 0) return;
  if (step > 0 && !(list.Count > ListRows && list.Top < list.Count - ListRows)) return;
  list.Top += step;
  WaitRetrace();
  TextColor(ListTextColour);
  for (int row = 0; row < ListRows; row++) {
    WriteAt(list.Col, FirstListRow + row, std::string(ShownChars, ' '));
    WriteRow(list, row);
  }
  for (int i = 0; i < 5; i++) {
    WaitRetrace();
    Delay(1);
  }
}

// --- Changing directory ---

static void Beep() {
  Sound(BeepHz);
  Delay(BeepMs);
  NoSound();
}

// A drive entry holds its letter, a colon and a space before the closing triangle.
static char DriveOf(const std::string& entry) {
  size_t at = entry.find(std::string(": ") + DriveClose);
  if (at == std::string::npos || at == 0) return 0;
  char letter = entry[at - 1];
  return letter >= 'A' && letter <= 'D' ? letter : 0;
}

// A drive root selects its drive too; a failed change leaves the drive as it was.
static int ChangeTo(const std::string& entry) {
  char drive = DriveOf(entry);
  if (!drive) return pc::DosChangeDir(entry);
  char before = pc::DosCurrentDrive();
  int e = pc::DosSetDrive(drive);
  if (e == pc::DosOk) e = pc::DosChangeDir(std::string(1, drive) + ":\\");
  if (e != pc::DosOk) pc::DosSetDrive(before);
  return e;
}

static void ChangeDir() {
  int row = RowAt();
  int index = Dirs.Top + row;
  if (row >= ListRows || index >= Dirs.Count) return;
  // A subfolder is entered by its own host name, however its name is listed.
  const std::string& host = Dirs.Hosts[index];
  bool sub = !host.empty() && host != "." && host != "..";
  if ((sub ? pc::DosEnterFolder(host) : ChangeTo(Dirs.Names[index])) == pc::DosOk)
    CurDir = pc::DosCurrentDir();
  else
    Beep();
  Files.Count = Dirs.Count = 0;
  WaitForRelease();
  MouseHide();
  BuildContents();
}

// --- Typed paths ---

// A drive, a separator or a leading "~" make a typed name a path; a plain name stays a name in
// the dialog's folder.
static bool IsPath(const std::string& typed) {
  return typed.find_first_of("\\/") != std::string::npos || (typed.size() >= 2 && typed[1] == ':') ||
         typed == "~";
}

// The typed path as a DOS path: a host path ("/home/...", "~/...") by the drive that holds it,
// a DOS one as typed (relative to the dialog's folder, which is DOS's current one).
static bool DosPathOfTyped(const std::string& typed, std::string& path) {
  bool home = typed == "~" || typed.compare(0, 2, "~/") == 0;
  if (!home && typed[0] != '/') {
    path = typed;
    return true;
  }
  const char* dir = home ? std::getenv("HOME") : "";
  if (home && (!dir || !*dir)) return false;
  return pc::DosPathOfHost(std::string(dir) + pc::Cp437ToUtf8(typed.substr(home ? 1 : 0)), path);
}

// A DOS path made full from the dialog's folder: "\x" on its drive, "x" below it.
static std::string FullPath(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path;
  if (path[0] == '\\' || path[0] == '/') return CurDir.substr(0, 2) + path;
  return JoinDir(CurDir, path);
}

// The dialog's folder follows a typed path: to the folder it names, where the dialog stays
// open, or to the folder of the file it names, which is then the chosen name. A path through a
// folder that is not there is taken whole and the folder stays, so that the caller's error box
// says what is missing, as it does for a plain name; a "~" without a home folder only beeps.
static bool TakeTypedPath() {
  if (!IsPath(State.Name)) return false;
  std::string path, name;
  if (!DosPathOfTyped(State.Name, path)) {
    Beep();
    BuildContents();
    return true;
  }
  PathTarget t = FileDialogFollow(path, name);
  if (t == PathTarget::Folder) {
    BuildContents();
    return true;
  }
  State.Ok = true;
  State.Path = t == PathTarget::File ? JoinDir(CurDir, name) : FullPath(path);
  State.Chosen = State.Path;
  MouseShow();
  return true;
}

// A mask typed with a path ("C:\ART\*.ANS") moves the dialog to the path's folder and keeps
// the last part as the mask; a folder that is not there beeps and keeps the mask as it was.
static std::string MaskOfTyped(const std::string& typed) {
  if (!IsPath(typed)) return typed;
  std::string path, mask;
  if (DosPathOfTyped(typed, path) && FileDialogFollow(path, mask) == PathTarget::File) return mask;
  Beep();
  return FileMask;
}

// --- The dialog ---

static void PollOnce() {
  if (Pressed(NameField)) EditName();
  if (Pressed(FileRows)) SelectFile();
  if (Pressed(FileUp)) Scroll(Files, -1);
  if (Pressed(FileDown)) Scroll(Files, 1);
  if (Pressed(DirRows)) ChangeDir();
  if (Pressed(DirUp)) Scroll(Dirs, -1);
  if (Pressed(DirDown)) Scroll(Dirs, 1);
  if (Pressed(CancelButton)) State.Cancel = true;
  if (Pressed(OkButton)) {
    State.Ok = true;
    State.Chosen = State.Selected == NoSelection ? State.Offered : Files.Names[State.Selected];
  }
}

void FileDialog(std::string& result, const std::string& title) {
  if (CurDir.empty()) CurDir = pc::DosCurrentDir();
  State = {title, "", "", NextOffer, "", NoSelection, false, false};
  NextOffer.clear();
  FlushKeys();
  ZoomOpen(Body.X1, Body.Y1, Body.X2, Body.Y2, 2, 3);
  Panel3D(Body.X1, Body.Y1, Body.X2, Body.Y2, 2, 1, 3);
  BuildContents();
  WaitForRelease();
  while (!State.Ok && !State.Cancel) PollOnce();
  MouseHide();
  if (State.Cancel || State.Chosen.empty())
    result = "";
  else
    result = State.Path.empty() ? JoinDir(CurDir, State.Chosen) : State.Path;
  // A row's name stands for the row's own file, however many are listed alike; the offered
  // name for the file it was offered for, which its caller tied; a typed name or path for
  // whatever it finds.
  bool typedPath = !State.Path.empty();
  bool fromRow = !typedPath && State.Selected != NoSelection &&
                 State.Chosen == Files.Names[State.Selected];
  bool offered = !typedPath && State.Selected == NoSelection && State.Chosen == State.Offered;
  if (!result.empty() && !offered)
    pc::DosTieName(result, fromRow ? Files.Hosts[State.Selected] : "");
  WaitRetrace();
  Panel3D(Body.X1, Body.Y1, Body.X2, Body.Y2, 0, 0, 0);
  ZoomClose(Body.X1, Body.Y1, Body.X2, Body.Y2, 2, 3, 7, 7);
}
