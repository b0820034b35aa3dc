// Placeholder DOS services until the real layer lands.
#include "platform/dos.h"

namespace pc {
void DosReset() {}
void DosMapDrive(char, const std::string&) {}
char DosCurrentDrive() { return 'C'; }
int DosSetDrive(char) { return DosOk; }
std::string DosCurrentDir(char) { return "C:\\"; }
int DosChangeDir(const std::string&) { return DosPathNotFound; }
// On failure only error is written; the host path string keeps whatever the caller had in it.
bool DosHostPath(const std::string&, std::string&, int& error) {
  error = DosPathNotFound;
  return false;
}
// 18 is the DOS code for "no more files", so a search ends at its first call, with the search
// record left untouched.
int DosFindFirst(const std::string&, uint8_t, DosSearch&) { return 18; }
int DosFindNext(DosSearch&) { return 18; }
void DosFindClose(DosSearch&) {}
bool DosMaskMatches(const std::string&, const std::string&) { return false; }
int DosCreate(const std::string&, int&) { return DosAccessDenied; }
int DosOpen(const std::string&, int, int&) { return DosFileNotFound; }
// The byte count is not written here, so it means nothing to the caller unless the result is
// DosOk.
int DosRead(int, void*, uint32_t, uint32_t&) { return DosInvalidHandle; }
int DosWrite(int, const void*, uint32_t) { return DosInvalidHandle; }
int DosClose(int) { return DosInvalidHandle; }
}  // namespace pc
