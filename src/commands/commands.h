// Every menu command. Each runs through RunCommand (commands/menus.h), entered with the pointer
// hidden and the menu box gone; a command on the block finds one marked. It returns with the
// canvas and the cursor mark drawn, or leaves the drawing to the repaint its table line names.
#pragma once

// Datei
void CmdNew();
void CmdOpen();
void CmdSave();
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
