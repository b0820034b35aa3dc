// DOS services on top of the host's file system: drives A: to D: mapped to host folders, a
// current folder per drive, directory search with DOS attributes, and files by handle with DOS
// error numbers. Names on this side are code page 437 bytes; host names are UTF-8, kept whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// DOS error numbers as the run-time library reports them.
constexpr int DosOk = 0;
constexpr int DosFileNotFound = 2;
constexpr int DosPathNotFound = 3;
constexpr int DosTooManyOpenFiles = 4;
constexpr int DosAccessDenied = 5;
constexpr int DosInvalidHandle = 6;
constexpr int DosNotEnoughMemory = 8;
constexpr int DosInvalidDrive = 15;
constexpr int DosNoMoreFiles = 18;
constexpr int DosFileExists = 80;
constexpr int DosDiskReadError = 100;
constexpr int DosDiskWriteError = 101;
// Refusals of this host that DOS has no number for: a name several host entries are listed as,
// a name holding a byte no host name can hold, a save that would let more users at the file, a
// file larger than any picture the editor can keep, a read given up for an end signal.
constexpr int FirstHostError = 1000;
constexpr int DosNameAmbiguous = 1001;
constexpr int DosNameInvalid = 1002;
constexpr int DosAccessNotKept = 1003;
constexpr int DosFileTooLarge = 1004;
constexpr int DosReadStopped = 1005;

// Directory search attributes.
constexpr uint8_t AttrReadOnly = 0x01, AttrHidden = 0x02, AttrSystem = 0x04;
constexpr uint8_t AttrVolume = 0x08, AttrDirectory = 0x10, AttrArchive = 0x20;

// Resets the drive table: C: is the host's root with the host's current folder current;
// A:, B: and D: are absent unless mapped. When the host's current folder cannot be found out
// (it was removed, or a folder above it is unreadable), C:\ is current and the loss is kept.
void DosReset();
bool DosStartFolderLost();
// Makes the host's current folder at reset current again, on C:, by its own host names (its
// DOS path may fit a sibling listed alike as well). Nothing happens when it was lost.
void DosReturnToStartFolder();
// Maps a drive letter (A..D) to a host folder, its root; an empty folder removes the drive.
void DosMapDrive(char letter, const std::string& hostFolder);

char DosCurrentDrive();                 // 'A'..'D'
int DosSetDrive(char letter);           // DosInvalidDrive when not mapped
// "C:\home\user\art"; a root is "C:\". drive 0 means the current drive.
std::string DosCurrentDir(char drive = 0);
// Absolute ("C:\x"), drive-relative ("\x") or relative ("x", "..") path; also selects nothing
// but the folder of its drive, as DOS does.
int DosChangeDir(const std::string& path);
// Enters the subfolder of the current drive's current folder that has this host name (a
// search's HostName), however its name is listed.
int DosEnterFolder(const std::string& hostName);

// Host path of a DOS path (absolute or relative to the current folder). A name holding "?"
// where its host name has a character code page 437 lacks still finds its host entry, as long
// as no other entry of its folder is listed alike (else DosNameAmbiguous); the folders of the
// current folder are always its own, however their siblings are listed. A name with a byte no
// host name can hold (00h) is DosNameInvalid. Succeeds when every folder on the way exists; the
// last name itself may be missing (so a file can be created there). Fails with
// DosPathNotFound or DosInvalidDrive too.
bool DosHostPath(const std::string& dosPath, std::string& hostPath, int& error);
// Ties a listed name to its own host entry: until the next tie, the name at the end of dosPath
// stands for the entry hostName of that folder, however many entries are listed alike. The
// file dialog ties the file row it gives back. An empty hostName, "." or "..", or one not listed as
// that name, unties.
void DosTieName(const std::string& dosPath, const std::string& hostName);
// The DOS path of a host path (relative ones are taken from the host's current folder): on C:
// when C:'s root holds it, else on the first drive whose root does; names as a listing shows
// them, and the path tied to this very entry as DosTieName does. False when no drive holds it.
bool DosPathOfHost(const std::string& hostPath, std::string& dosPath);

struct DosSearch {
  std::string Name;      // code page 437 name as the search reports it
  std::string HostName;  // the host's own name
  uint8_t Attr = 0;
  uint64_t Size = 0;
  // The search's own state.
  int Next = 0;      // index of the entry FindNext reports
  int Handle = -1;   // the search's slot, -1 when it has ended
};
// FindFirst/FindNext over "dir\mask" with an attribute mask as DOS does: normal files always,
// hidden, system and directory entries only when asked for. Masks match ignoring case.
// DosNoMoreFiles at the end; a search that reaches its end frees itself, FindClose ends one early.
int DosFindFirst(const std::string& pathWithMask, uint8_t attrMask, DosSearch& s);
int DosFindNext(DosSearch& s);
void DosFindClose(DosSearch& s);
// DOS mask matching of one name (8.3 style "*" and "?" rules, ignoring case).
bool DosMaskMatches(const std::string& mask, const std::string& name);

// Files by handle.
constexpr int OpenRead = 0, OpenWrite = 1, OpenReadWrite = 2;
int DosCreate(const std::string& path, int& handle);           // create or empty
int DosOpen(const std::string& path, int mode, int& handle);   // existing files only
int DosRead(int handle, void* buf, uint32_t n, uint32_t& got);
int DosWrite(int handle, const void* buf, uint32_t n);
int DosClose(int handle);
// Moves the file position as DOS's seek does, from the start, the current position or the end;
// position is the new one.
constexpr int SeekStart = 0, SeekCurrent = 1, SeekEnd = 2;
int DosSeek(int handle, int64_t offset, int origin, uint64_t& position);
constexpr int FirstHandle = 5;  // 0..4 are the standard devices, as in DOS
constexpr int MaxHandles = 16;

// Whole-file services.
bool DosExists(const std::string& path);        // any entry: file, folder, device
bool DosIsRegularFile(const std::string& path);  // exists and is a regular file (links followed)
bool DosCanRead(const std::string& path);        // a regular file that opens for reading
// Saves the file at a DOS path as HostSaveFile (pc/safe_save.h) saves a host path.
int DosSaveFile(const std::string& dosPath, const std::string& bytes);

}  // namespace pc
