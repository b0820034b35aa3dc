// The file dialog: a name field, the files of the current folder that match FileMask, its
// subfolders and the drives A: to D:, and a path line. Browsing changes the DOS current drive
// and folder; CurDir remembers the last one between openings. Strings are code page 437.
#pragma once
#include <string>

extern std::string FileMask;  // pattern of the file list, initially "*.ans"
extern std::string CurDir;    // full DOS path, "C:\tmp\x"; a closing backslash only at a root

// Start-of-run state: the mask "*.ans", CurDir the current folder of the current drive.
void FileDialogReset();

// Entered and left with the pointer hidden. result is CurDir joined with the chosen name, or
// "" on cancel and when no name was given. The dialog's area is painted over, not restored.
void FileDialog(std::string& result, const std::string& title);

// Makes a folder (a DOS path of any form; a drive in it becomes current too) the dialog's
// folder and the DOS current one. False, with nothing changed, when it is not there.
bool FileDialogGoTo(const std::string& folder);
// Goes to the folder a DOS path names, or to the folder of the file it names (which need not
// exist yet) and gives that file's name. Missing, with nothing changed, when the folder is not
// there.
enum class PathTarget { Folder, File, Missing };
PathTarget FileDialogFollow(const std::string& path, std::string& name);
// The next opening shows name in its name field instead of the mask, and OK without a selected
// file takes it, as if it had been typed.
void FileDialogOffer(const std::string& name);

// The path line's text: the folder itself up to 30 characters, a longer one as its drive part,
// "..\..\..\" and its last folder.
std::string ShortPath(const std::string& dir);
