// Every menu command. Each is entered with the pointer hidden and the menu box gone, and
// returns with the canvas and the cursor mark drawn.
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
