// A wider sibling of the confirmation box: the same window look and button, two lines of text
// (what failed, and the DOS error number with its meaning), and only one answer.
#include "ui/error_box.h"

#include <cstdio>

#include "pc/dos.h"
#include "ui/console.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/panels.h"

namespace {
// Text starts 8 pixels inside the box, so 48 glyphs of 8 pixels fill columns 128 to 511 and leave
// the same margin before the right edge at 520. Nothing here cuts a longer line.
constexpr int BoxX1 = 120, BoxY1 = 100, BoxX2 = 520, BoxY2 = 165;  // 48 characters a line
constexpr int OkX1 = 293, OkY1 = 144, OkX2 = 347, OkY2 = 159;
// The question's buttons, the confirmation box's pair moved to this box's middle.
constexpr int AskOkX1 = 261, AskCancelX1 = 320, AskOkX2 = 315, AskCancelX2 = 384;
constexpr uint8_t EnterKey = 13, EscKey = 27;
}  // namespace

// The result is a literal in UTF-8, so it needs no freeing, but it must pass through Dos before it
// is drawn.
const char* DosErrorText(int dosError) {
  switch (dosError) {
    case pc::DosFileNotFound:
      return "Datei nicht gefunden";
    case pc::DosPathNotFound:
      return "Pfad nicht gefunden";
    case pc::DosTooManyOpenFiles:
      return "zu viele offene Dateien";
    case pc::DosAccessDenied:
      return "Zugriff verweigert";
    case pc::DosInvalidHandle:
      return "ungültiges Handle";
    case pc::DosNotEnoughMemory:
      return "nicht genug Speicher";
    case pc::DosInvalidDrive:
      return "ungültiges Laufwerk";
    case pc::DosDiskReadError:
      return "Lesefehler";
    case pc::DosDiskWriteError:
      return "Schreibfehler, Datenträger voll?";
    case pc::DosNameAmbiguous:
      return "mehrere Dateien heißen so, bitte wählen";
    case pc::DosNameInvalid:
      return "unzulässiges Zeichen im Namen";
    case pc::DosAccessNotKept:
      return "Zugriffsrechte ließen sich nicht erhalten";
    case pc::DosFileTooLarge:
      return "zu groß für ein Bild (mehr als 32 MiB)";
    case pc::DosReadStopped:
      return "Lesen abgebrochen";
    default:
      return "unbekannter Fehler";
  }
}

// DOS's own errors with their number; the host's own refusals have none to show.
std::string ErrorReason(int dosError) {
  if (dosError >= pc::FirstHostError) return DosErrorText(dosError);
  // The longest text takes 42 bytes in UTF-8, so prefix, number and text stay under 70 bytes.
  char reason[96];
  std::snprintf(reason, sizeof reason, "DOS-Fehler %d: %s", dosError, DosErrorText(dosError));
  return reason;
}

// One poll that does not block: a key other than Enter or Esc is consumed and the box stays open.
static bool Answered() {
  if (MouseClickIn(OkX1, OkY1, OkX2, OkY2, 1)) return true;
  if (!KeyPressed()) return false;
  uint8_t ch = ReadKey();
  return ch == EnterKey || ch == EscKey;
}

// The background is saved before anything is drawn, with the pointer still hidden so that it is
// not saved too. Flushing drops keys typed ahead, which could otherwise answer a box the user has
// not seen.
static void OpenBox(const char* what, const char* why) {
  SaveArea(BoxX1, BoxY1, BoxX2, BoxY2);
  FlushKeys();
  ZoomOpen(BoxX1, BoxY1, BoxX2, BoxY2, 2, 3);
  Panel3D(BoxX1, BoxY1, BoxX2, BoxY2, 2, 1, 3);
  OutTextXY(BoxX1 + 8, 110, Dos(what));
  OutTextXY(BoxX1 + 8, 124, Dos(why));
}

static void CloseBox() {
  MouseHide();
  CloseWindowArea(BoxX1, BoxY1, BoxX2, BoxY2);
}

void ErrorBoxLines(const char* what, const char* why) {
  OpenBox(what, why);
  Panel3D(OkX1, OkY1, OkX2, OkY2, 3, 9, 2);
  SetColor(1);
  OutTextXY(OkX1 + 19, OkY1 + 4, "OK");
  MouseShow();
  // The press that led here may still be held over the new button; without this wait it would
  // count as the answer.
  WaitForRelease();
  while (!Answered()) {
  }
  CloseBox();
}

// One poll: 1 or 0 is an answer, -1 means none yet.
static int Asked() {
  if (MouseClickIn(AskOkX1, OkY1, AskOkX2, OkY2, 1)) return 1;
  if (MouseClickIn(AskCancelX1, OkY1, AskCancelX2, OkY2, 1)) return 0;
  if (!KeyPressed()) return -1;
  uint8_t ch = ReadKey();
  return ch == EnterKey ? 1 : ch == EscKey ? 0 : -1;
}

uint8_t WarningBox(const char* what, const char* why) {
  OpenBox(what, why);
  Panel3D(AskOkX1, OkY1, AskOkX2, OkY2, 3, 9, 2);
  Panel3D(AskCancelX1, OkY1, AskCancelX2, OkY2, 3, 8, 2);
  SetColor(1);
  OutTextXY(AskOkX1 + 19, OkY1 + 4, "OK");
  OutTextXY(AskCancelX1 + 5, OkY1 + 4, "Abbruch");
  MouseShow();
  WaitForRelease();
  int answer;
  // Abbruch is 0, so the loop must test for a negative value, not for zero.
  while ((answer = Asked()) < 0) {
  }
  CloseBox();
  return static_cast<uint8_t>(answer);
}

// The temporary string lives until the full call ends, so its c_str stays valid while the box is
// open.
void ErrorBox(const char* what, int dosError) { ErrorBoxLines(what, ErrorReason(dosError).c_str()); }
