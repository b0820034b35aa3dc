// One skeleton for the three dialogs: save the background, draw the window and the buttons,
// wait for the opening press to end, then poll buttons and keys until an answer comes.
#include "ui/dialogs.h"

#include "pc/keyboard.h"
#include "ui/char_palette.h"
#include "ui/console.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/panels.h"

uint8_t FrameChars[6] = {0, 0, 0, 0, 0, 0};

namespace {
struct Label {
  const char* Text;  // UTF-8
  int X, Y;
};

struct Button {
  int X1, Y1, X2, Y2;
  int TopLeft, Fill, BottomRight;
  Label Labels[2];  // a second label has a null text when the button has one
  uint8_t Result;
};

constexpr int Confirming = 9, Cancelling = 8, Neutral = 2;
constexpr uint8_t EnterKey = 13, EscKey = 27;
constexpr uint8_t CharPick = 5;

const Button ConfirmButtons[] = {
    {242, 127, 296, 142, 3, Confirming, 2, {{"OK", 261, 131}, {}}, 1},
    {301, 127, 365, 142, 3, Cancelling, 2, {{"Abbruch", 306, 131}, {}}, 0},
};
const Button FormatButtons[] = {
    {320, 127, 384, 142, 3, Cancelling, 2, {{"Abbruch", 325, 131}, {}}, 0},
    {210, 127, 260, 142, 3, Neutral, 1, {{"Text", 220, 131}, {}}, 1},
    {265, 127, 315, 142, 3, Neutral, 1, {{"Ansi", 275, 131}, {}}, 2},
};
const Button FrameButtons[] = {
    {320, 127, 384, 142, 3, Cancelling, 2, {{"Abbruch", 325, 131}, {}}, 0},
    {210, 127, 238, 142, 3, Neutral, 1, {{"╔═╗", 212, 127}, {"╚═╝", 212, 135}}, 1},
    {241, 127, 269, 142, 3, Neutral, 1, {{"╒═╕", 243, 127}, {"╘═╛", 243, 135}}, 2},
    {272, 127, 300, 142, 3, Neutral, 1, {{"╓─╖", 274, 126}, {"╙─╜", 274, 134}}, 3},
    {210, 145, 238, 160, 3, Neutral, 1, {{"┌─┐", 212, 144}, {"└─┘", 212, 152}}, 4},
    {241, 145, 300, 160, 3, Neutral, 1, {{"Char", 253, 149}, {}}, CharPick},
};
}  // namespace

template <int N>
static void DrawButtons(const Button (&buttons)[N]) {
  for (const Button& b : buttons) Panel3D(b.X1, b.Y1, b.X2, b.Y2, b.TopLeft, b.Fill, b.BottomRight);
  SetColor(1);
  for (const Button& b : buttons)
    for (const Label& l : b.Labels)
      if (l.Text) OutTextXY(l.X, l.Y, Dos(l.Text));
}

template <int N>
static uint8_t PollAnswer(const Button (&buttons)[N]) {
  for (;;) {
    for (const Button& b : buttons)
      if (MouseClickIn(b.X1, b.Y1, b.X2, b.Y2, 1)) return b.Result;
    if (KeyPressed()) {
      uint8_t ch = ReadKey();
      if (ch == EnterKey) return 1;
      if (ch == EscKey) return 0;
    }
  }
}

template <int N>
static void OpenDialog(int bottom, const std::string& text, const Button (&buttons)[N]) {
  OpenDialogArea(bottom);
  FlushKeys();
  ZoomOpen(DialogX1, DialogY1, DialogX2, bottom, 2, 3);
  Panel3D(DialogX1, DialogY1, DialogX2, bottom, 2, 1, 3);
  OutTextXY(205, 110, text);
  DrawButtons(buttons);
  MouseShow();
  WaitForRelease();
}

static uint8_t Finish(int bottom, uint8_t result) {
  MouseHide();
  CloseDialog(bottom);
  return result;
}

constexpr int SmallBottom = 150, FrameBottom = 165;

uint8_t ConfirmBox(const std::string& text) {
  OpenDialog(SmallBottom, text, ConfirmButtons);
  return Finish(SmallBottom, PollAnswer(ConfirmButtons));
}

uint8_t FormatChoice(const std::string& title) {
  OpenDialog(SmallBottom, title, FormatButtons);
  return Finish(SmallBottom, PollAnswer(FormatButtons));
}

// The first frame character comes from a key (its character code, any key; 0 for a key
// without one) or from a press in the tool panel's character palette.
static void PickFrameChar() {
  SetColor(2);
  OutTextXY(313, 149, Dos("Auswählen!"));
  for (;;) {
    if (KeyPressed()) {
      FrameChars[0] = pc::BiosReadKey().ch;
      return;
    }
    int x, y;
    MousePos(x, y);
    const Area& p = PaletteArea;
    if (p.x1 < x && x < p.x2 && p.y1 < y && y < p.y2 && MouseButtons() == 1) {
      FrameChars[0] = CharPalette[PaletteIndexAt(x, y)];
      return;
    }
  }
}

uint8_t FrameChoice(const std::string& title) {
  OpenDialog(FrameBottom, title, FrameButtons);
  uint8_t result = PollAnswer(FrameButtons);
  if (result == CharPick) PickFrameChar();
  return Finish(FrameBottom, result);
}
