// The questions the File menu and the text generator ask about a name before they touch the
// file: is there something to overwrite, is there something to read, and can the name be used.
#pragma once
#include <string>

// Save asks before replacing: true for every existing regular file, read-only ones included.
bool FileExists(const std::string& dosName);
// Open and the text generator take the file: a regular file that can be read. A folder, a
// FIFO or a device is no file to read, so asking never waits on one.
bool FileReadable(const std::string& dosName);
// A name that no host file can be found or made under: it holds a byte no host name can hold,
// or several files are listed as it. The DOS layer's reason, or DosOk.
int NameRefused(const std::string& dosName);
