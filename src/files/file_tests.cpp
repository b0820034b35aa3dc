// Both questions go to the DOS layer, which tells regular files from folders, FIFOs and
// devices without opening them in a way that could wait.
#include "files/file_tests.h"

#include "platform/dos.h"

bool FileExists(const std::string& dosName) { return pc::DosIsRegularFile(dosName); }

bool FileReadable(const std::string& dosName) { return pc::DosCanRead(dosName); }
