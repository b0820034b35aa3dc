// Every menu command. Each runs through RunCommand (commands/menus.h), entered with the pointer
// hidden and the menu box gone; a command on the block finds one marked. It returns with the
// canvas and the cursor mark drawn, or leaves the drawing to the repaint its table line names.
#pragma once

// Datei
void CmdNew();
void CmdOpen();
void CmdSave();
// Ctrl+S: the picture written to its file again, in the format it was last read or written
// in, without a question; a picture without a file is saved as "Speichern" saves it.
void CmdSaveInPlace();
void CmdAbout();
void CmdQuit();
// Bearbeiten
void CmdMarkBlock();
void CmdUnmarkBlock();
void CmdCut();
void CmdCopy();
void CmdPaste();
void CmdDelete();
// Ctrl+Shift+V: the desktop clipboard's text at the cursor
void CmdPasteText();
// Effekte
void CmdFrame();
void CmdElite1();
void CmdElite2();
void CmdElite3();
void CmdCentre();
void CmdAlignLeft();
void CmdAlignRight();
void CmdTextGenerator();
