// The title is made from the picture's name and its unsaved-changes state, and handed to the
// host only when it changed, so a pass of the main loop costs the host nothing.
#include "app/window_title.h"

#include "canvas/changes.h"
#include "canvas/picture.h"
#include "commands/file_commands.h"
#include "joint/joint.h"
#include "pc/cp437.h"
#include "pc/host.h"

namespace {
std::string Given;  // the title the host has, "" before the first
}  // namespace

std::string WindowTitle() {
  std::string title = "ansimal";
  if (!PictureName.empty()) title += " \u2013 " + pc::Cp437ToUtf8(PictureName.substr(PictureName.rfind('\\') + 1));
  if (PictureHasUnsavedChanges()) title += " *";
  if (PictureTall())
    title += " \u2013 Zeilen " + std::to_string(ViewRow) + "\u2013" + std::to_string(ViewRow + ShownRows - 1);
  return title + joint::JointTitle();
}

void UpdateWindowTitle() {
  std::string title = WindowTitle();
  if (title == Given) return;
  Given = title;
  pc::SetWindowTitle(title.c_str());
}

void WindowTitleReset() { Given.clear(); }
