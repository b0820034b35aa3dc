// The generator's window is drawn without saving what lies behind; the command redraws the
// canvas afterwards. "Font laden" picks another font module and shows the window again whole;
// in a TheDraw font file it first steps through the file's fonts, and a press on the preview
// steps through the outline styles of an outline font.
#include "textgen/text_generator.h"

#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "commands/commands.h"
#include "files/file_dialog.h"
#include "files/file_tests.h"
#include "pc/dos.h"
#include "textgen/font_module.h"
#include "textgen/tdf_glyphs.h"
#include "ui/console.h"
#include "ui/error_box.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/panels.h"

namespace {
constexpr int WinX1 = 20, WinY1 = 80, WinX2 = 620, WinY2 = 230;
constexpr int TextMax = 48;
constexpr int CaretRow = 13;  // canvas row of the caret, on the text field's line
constexpr int TextCol = 5, TextRow = 9;  // console position of the typed text
constexpr int NameMax = 39;   // characters of the font's name that fit after "Vorschau: "
constexpr uint8_t EnterKey = 13, EscKey = 27, BackspaceKey = 8, Blank = ' ';
constexpr int ModuleSpaceWidth = 3;  // columns a space takes with a font module
constexpr int LabelX = 25, LabelY = 140, LabelX2 = 423, WindowFill = 1;

struct Rect {
  int x1, y1, x2, y2;
};
constexpr Rect FontButton = {466, 185, 589, 200}, OkButton = {466, 205, 520, 220},
               CancelButton = {525, 205, 589, 220}, PreviewField = {25, 150, 423, 220};

std::string Typed;  // the text field's characters, code page 437
bool HeldIsTdf = false;  // FontPath names a TheDraw font file, not a font module
}  // namespace

// The font's name for the preview label: a module's path, a TheDraw font's name and place.
static std::string HeldFontName() { return HeldIsTdf ? TdfFontLabel() : FontPath; }

// PutGlyph, or its TheDraw twin, which reads nothing: the error of a module's reading.
static int PlaceGlyph(uint8_t letter, uint16_t col, int row, int colLimit, int rowLimit, int mode) {
  if (!HeldIsTdf) return PutGlyph(letter, col, row, colLimit, rowLimit, mode);
  PutTdfGlyph(letter, col, row, colLimit, rowLimit, mode);
  return pc::DosOk;
}

static bool PressedIn(const Rect& r) { return MouseClickIn(r.x1, r.y1, r.x2, r.y2, 1); }

static std::string FittedName(const std::string& name) {
  if (name.size() <= NameMax) return name;
  return "..." + name.substr(name.size() - (NameMax - 3));
}

static void DrawPreview() {
  TextGenX = 0;
  PlaceGlyph('A', 4, 18, 20, 26, GlyphPreview);
  for (uint8_t letter = 'B'; letter <= 'G'; letter++) PlaceGlyph(letter, TextGenX + 4, 18, 49, 26, GlyphPreview);
}

static void DrawGenerator(const std::string& fontName) {
  ZoomOpen(WinX1, WinY1, WinX2, WinY2, 2, 3);
  Panel3D(WinX1, WinY1, WinX2, WinY2, 2, 1, 3);
  Panel3D(PreviewField.x1, PreviewField.y1, PreviewField.x2, PreviewField.y2, 3, 7, 2);
  Panel3D(25, 110, 423, 128, 3, 7, 2);
  Panel3D(FontButton.x1, FontButton.y1, FontButton.x2, FontButton.y2, 3, 4, 2);
  Panel3D(OkButton.x1, OkButton.y1, OkButton.x2, OkButton.y2, 3, 9, 2);
  Panel3D(CancelButton.x1, CancelButton.y1, CancelButton.x2, CancelButton.y2, 3, 8, 2);
  SetColor(1);
  OutTextXY(485, 209, "OK");
  OutTextXY(530, 209, "Abbruch");
  TextColor(14);
  SetColor(2);
  OutTextXY(25, 100, "Text:");
  OutTextXY(LabelX, LabelY, "Vorschau: " + FittedName(fontName));
  OutTextXY(469, 189, "Font laden");
  DrawPreview();
}

static void Caret() {
  CursorX = static_cast<uint16_t>(Typed.size() + 4);
  CursorY = CaretRow;
  ToggleCursorMark();
}

static void TypeKey(uint8_t ch) {
  if (ch == BackspaceKey) {
    if (Typed.empty()) return;
    Typed.pop_back();
    MouseHide();
    GotoXY(static_cast<int>(Typed.size()) + 5, TextRow);
    ConsoleWriteChar(Blank);
    MouseShow();
  } else if (ch != EnterKey && ch != EscKey && Typed.size() < TextMax) {
    Typed += static_cast<char>(ch);
    GotoXY(TextCol, TextRow);
    HidePointerNearCursor();
    ConsoleWrite(Typed);
    if (PointerHidden == 1) MouseShow();
  }
}

// A TheDraw font file read as the held font; false with the error box when it is refused. Damage
// left out is told before the dialog shows what could be read.
static bool LoadTdf(const std::string& name) {
  TdfLoadResult r = LoadTdfFontFile(name);
  switch (r.What) {
    case TdfLoad::Done:
      if (r.Damaged) ErrorBoxLines("Schriftdatei teilweise beschädigt.", "Unlesbare Schriften und Zeichen fehlen.");
      return true;
    case TdfLoad::TooLarge: ErrorBox("Schriftdatei zu groß (mehr als 4 MB).", r.DosError); break;
    case TdfLoad::NotTdf: ErrorBoxLines("Keine TheDraw-Schriftdatei.", "Die Kennung am Dateianfang fehlt."); break;
    case TdfLoad::NoFont: ErrorBoxLines("TheDraw-Schriftdatei beschädigt.", "Keine Schrift darin ist lesbar."); break;
    case TdfLoad::DosError: ErrorBox("Schriftdatei konnte nicht gelesen werden.", r.DosError); break;
  }
  return false;
}

// A font module read once; false with the error box when it cannot be.
static bool LoadModule(const std::string& name) {
  int error = LoadFontModule(name);
  if (error == pc::DosNotEnoughMemory) ErrorBox("Schriftmodul zu groß (mehr als 1 MB).", error);
  else if (error != pc::DosOk) ErrorBox("Schriftmodul konnte nicht gelesen werden.", error);
  return error == pc::DosOk;
}

// The file dialog with the font modules' mask; true when a font module or a TheDraw font file
// (by its name's ".tdf") that reads was chosen, which becomes FontPath. A name that exists but
// cannot be read gets the error box, as does a name that stands for no one file.
static bool ChooseFont() {
  FileMask = "*.chr";
  std::string name;
  FileDialog(name, Dos("Schriftmodul laden"));
  FileMask = "*.ans";
  if (name.empty()) return false;
  int error = NameRefused(name);
  if (error == pc::DosOk && !pc::DosExists(name)) return false;
  if (error != pc::DosOk) {
    ErrorBox("Schriftmodul konnte nicht gelesen werden.", error);
    return false;
  }
  bool tdf = IsTdfName(name);
  if (!(tdf ? LoadTdf(name) : LoadModule(name))) return false;
  HeldIsTdf = tdf;
  FontPath = name;
  return true;
}

static void DrawLabel(const std::string& fontName) {
  SetFillStyle(SolidFill, WindowFill);
  Bar(LabelX, LabelY, LabelX2, LabelY + 7);
  SetColor(2);
  OutTextXY(LabelX, LabelY, "Vorschau: " + FittedName(fontName));
}

// Another font of the held TheDraw file, or another outline style: the label and the preview
// drawn again, the rest of the window as it is.
static void ShowOtherTdfFont(std::string& fontName) {
  MouseHide();
  fontName = HeldFontName();
  DrawLabel(fontName);
  Panel3D(PreviewField.x1, PreviewField.y1, PreviewField.x2, PreviewField.y2, 3, 7, 2);
  DrawPreview();
  WaitForRelease();
  MouseShow();
}

// "Font laden": the next font of a TheDraw file that holds more, else another font through the
// file dialog, then the whole window again with the text kept and the preview in the new font.
static void LoadOtherFont(std::string& fontName) {
  if (HeldIsTdf && NextTdfFont()) {
    ShowOtherTdfFont(fontName);
    return;
  }
  MouseHide();
  if (ChooseFont()) fontName = HeldFontName();
  RedrawRows(0, ShownRows - 1);
  DrawGenerator(fontName);
  GotoXY(TextCol, TextRow);
  ConsoleWrite(Typed);
  WaitForRelease();
  MouseShow();
}

static void Stamp(int column, int row) {
  TextGenX = static_cast<uint16_t>(column);
  for (char c : Typed) {
    uint8_t letter = static_cast<uint8_t>(c);
    if (letter == Blank) {
      TextGenX += HeldIsTdf ? TdfSpaceWidth() : ModuleSpaceWidth;
      continue;
    }
    if (letter >= 'a' && letter <= 'z') letter -= 32;
    int error = PlaceGlyph(letter, TextGenX, row, 81, 30, GlyphStamp);
    if (error != pc::DosOk) {
      ErrorBox("Schriftmodul konnte nicht gelesen werden.", error);
      return;
    }
  }
}

void TextGeneratorDialog(const std::string& fontNameIn) {
  std::string fontName = fontNameIn;
  int stampX = CursorX, stampY = CursorY;
  TextGenX = 0;
  DrawGenerator(fontName);
  MouseShow();
  GotoXY(TextCol, TextRow);
  Typed.clear();
  FlushKeys();
  Caret();
  uint8_t last = 0;
  while (last != EnterKey && last != EscKey) {
    while (!KeyPressed() && MouseButtons() != 1) {
    }
    // A key is read only when one waits, so a press let go before this test cannot hang here.
    if (MouseButtons() != 1 && KeyPressed()) {
      last = ReadKey();
      ToggleCursorMark();
      TypeKey(last);
      Caret();
    }
    if (MouseButtons() == 1) {
      last = Blank;
      if (PressedIn(CancelButton)) {
        last = EscKey;
        Typed.clear();
      }
      if (PressedIn(OkButton)) last = EnterKey;
      if (PressedIn(FontButton)) {
        ToggleCursorMark();
        LoadOtherFont(fontName);
        Caret();
      }
      if (PressedIn(PreviewField) && HeldIsTdf && NextOutlineStyle()) ShowOtherTdfFont(fontName);
    }
  }
  ToggleCursorMark();
  if (!Typed.empty() && last != EscKey) Stamp(stampX, stampY);
  MouseHide();
  Panel3D(WinX1, WinY1, WinX2, WinY2, 7, 7, 7);
  ZoomClose(WinX1, WinY1, WinX2, WinY2, 2, 3, 7, 7);
}

// The file dialog's name field moves the cursor; the text is stamped where the user's cursor
// was. The canvas is redrawn afterwards, with the cursor at (0, 0).
void CmdTextGenerator() {
  uint16_t x = CursorX, y = CursorY;
  if (ChooseFont()) {
    CursorX = x;
    CursorY = y;
    TextGeneratorDialog(HeldFontName());
  }
}
