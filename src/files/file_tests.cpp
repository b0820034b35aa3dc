// Both questions go to the DOS layer, which tells regular files from folders, FIFOs and
// devices without opening them in a way that could wait.
#include "files/file_tests.h"

#include "pc/dos.h"

bool FileExists(const std::string& dosName) { return pc::DosIsRegularFile(dosName); }

bool FileReadable(const std::string& dosName) { return pc::DosCanRead(dosName); }

int NameRefused(const std::string& dosName) {
  std::string host;
  int error;
  if (pc::DosHostPath(dosName, host, error)) return pc::DosOk;
  return error == pc::DosNameAmbiguous || error == pc::DosNameInvalid ? error : pc::DosOk;
}
