// DOS drives, folders, directory search and file handles over the host's POSIX file system.
// A DOS path is taken apart into host names below a drive's root folder (code page 437 in,
// UTF-8 out); every service works on the host path built from them and turns errno into DOS.
#include "pc/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "pc/cp437.h"

namespace pc {

namespace {
constexpr int DriveCount = 4;         // A: to D:
constexpr int MaxSearches = 8;        // searches open at once; the least recently used is recycled
constexpr int MaxLinkDepth = 40;      // symbolic links followed by a save, as the kernel does
constexpr time_t StaleSaveSeconds = 60;  // where files take no lock, a temporary file this old is stale
// New temporary names tried when another save took ours. Saves side by side into one folder
// (a converter's workers) lose a fresh name to another's clean-up one time in ten or so, so
// a few in a row happen; only a folder where that never ends fails the save.
constexpr int TempAttempts = 32;
#if defined(__linux__)
constexpr const char* AclAccess = "system.posix_acl_access";  // the access list's attribute
constexpr const char* ProcFdFolder = "/proc/self/fd/";  // names of the open files, for linkat
#endif

struct Drive {
  std::string Root;               // host folder that is the drive's root; empty when absent
  std::vector<std::string> Cwd;   // host names of the current folder below Root
};

struct Found {
  std::string Name;      // code page 437, as listed
  std::string HostName;  // UTF-8, as on the host
  uint8_t Attr;
  uint64_t Size;         // bytes; 0 for anything but a regular file
};

struct SearchSlot {
  bool Used = false;
  int Serial = 0;              // tells a recycled slot from the search that had it
  uint64_t LastUse = 0;        // value of UseClock at the last FindFirst/FindNext
  std::vector<Found> Entries;  // every match, gathered at FindFirst
};

struct OpenFile {
  int Fd = -1;   // host descriptor, -1 when the handle is free
  int Mode = 0;  // OpenRead, OpenWrite or OpenReadWrite
};

Drive Drives[DriveCount];         // index 0 is A:
int CurrentDrive = 2;             // index into Drives
SearchSlot Searches[MaxSearches];
int SearchSerial = 0;             // serial the next search gets
uint64_t UseClock = 0;            // counts search calls, for recycling
OpenFile Files[MaxHandles];       // handle FirstHandle + i is Files[i]
bool StartFolderLost = false;     // the host's current folder could not be found out at reset

struct StartFolder {
  bool Known = false;              // the host's current folder at reset was found out
  std::vector<std::string> Names;  // its host names below the root
  dev_t Dev = 0;                   // and what it is, to tell whether the host is still there
  ino_t Ino = 0;
};
StartFolder Start;

// Saves that search their folder for leftovers only once per process and folder: the folder
// searched last, by which process (a forked worker searches for itself). It belongs to the
// process, not to the machine, so DosReset leaves it.
struct OnceTidied {
  bool On = false;
  std::string Folder;
  pid_t By = 0;
};
OnceTidied Tidied;

// Saves of a batch whose new files are written but not yet flushed and put in place: each
// stays open until FinishGroupedSaves, a named temporary file locked so that no other save
// takes it for a leftover. A new output is made without a name (Temp empty) and linked in.
struct PendingSave {
  int Fd;
  dev_t Dev;  // the file system it lies on
  std::string Temp, Host, Folder;
};
struct SaveGroup {
  bool On = false;
  std::vector<PendingSave> Pending;
  std::string NoUnnamedIn;  // a folder whose file system makes no files without a name
};
SaveGroup Group;

bool OverLinks = false;  // saves replace a symbolic link at their path, never write where it points
}  // namespace

// --- Errors ---

enum class Op { Open, Read, Write };

static int DosError(int err, Op op) {
  switch (err) {
    case ENOENT: return DosFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return DosPathNotFound;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: case ENXIO:
      return DosAccessDenied;
    case EMFILE: case ENFILE: return DosTooManyOpenFiles;
    case EBADF: return DosInvalidHandle;
    case ENOSPC: case EDQUOT: case EFBIG: return DosDiskWriteError;  // even creating a file
    case EIO: return op == Op::Read ? DosDiskReadError : DosDiskWriteError;
    default: break;
  }
  if (op == Op::Read) return DosDiskReadError;
  if (op == Op::Write) return DosDiskWriteError;
  return DosAccessDenied;
}

// --- Paths ---

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Bell, backspace, line feed and carriage return: the console acts on these codes instead of
// drawing them, and no DOS name holds them.
static bool IsConsoleControl(char c) { return c == 0x07 || c == 0x08 || c == 0x0A || c == 0x0D; }

static int DriveIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter >= 'A' + DriveCount) return -1;
  return letter - 'A';
}

static bool Mapped(int drive) { return drive >= 0 && !Drives[drive].Root.empty(); }

static std::string Join(const std::string& folder, const std::string& name) {
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A path longer than the host takes (PATH_MAX) is taken from the host's current folder instead,
// while that is still the folder the program was started in (getcwd names it without links,
// so ".." is its real parent): a start folder that deep still lists, opens and saves.
static std::string HostPathOf(int drive, const std::vector<std::string>& names) {
  std::string path = Drives[drive].Root;
  for (const std::string& n : names) path = Join(path, n);
  if (path.size() < PATH_MAX || !Start.Known || Drives[drive].Root != "/") return path;
  struct stat here;
  if (stat(".", &here) != 0 || here.st_dev != Start.Dev || here.st_ino != Start.Ino) return path;
  size_t common = 0;
  while (common < names.size() && common < Start.Names.size() &&
         names[common] == Start.Names[common])
    common++;
  std::string relative = ".";
  for (size_t i = common; i < Start.Names.size(); i++) relative = Join(relative, "..");
  for (size_t i = common; i < names.size(); i++) relative = Join(relative, names[i]);
  return relative.size() < PATH_MAX ? relative : path;
}

// A host name as a listing shows it; a backslash would split it and a console control would act
// instead of showing, so they show as "?" as well.
static std::string ListedName(const std::string& hostName) {
  std::string name = Utf8ToCp437(hostName);
  for (char& c : name)
    if (IsSeparator(c) || IsConsoleControl(c)) c = '?';
  return name;
}

// "C:\home\user"; a root is "C:\".
static std::string DosPathOf(int drive, const std::vector<std::string>& names) {
  std::string path = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  for (size_t i = 0; i < names.size(); i++) {
    if (i) path += '\\';
    path += ListedName(names[i]);
  }
  return path;
}

static bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

static bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The host entry a DOS name stands for: its UTF-8 form where that exists, else the one entry
// listed under that name (a character code page 437 lacks is listed as "?", and round trips
// are not exact). Where several are listed alike, guessing one could open or overwrite the
// wrong file. Byte 00h becomes U+0000, which would cut the host path short.
static int HostName(const std::string& folder, const std::string& dosName, std::string& host) {
  host = Cp437ToUtf8(dosName);
  if (host.find('\0') != std::string::npos || host.find('/') != std::string::npos)
    return DosNameInvalid;
  if (Exists(Join(folder, host))) return DosOk;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return DosFileNotFound;
  int listedAlike = 0;
  while (dirent* e = readdir(dir)) {
    if (ListedName(e->d_name) != dosName) continue;
    if (listedAlike++ == 0) host = e->d_name;
  }
  closedir(dir);
  if (listedAlike == 0) host = Cp437ToUtf8(dosName);
  return listedAlike == 0 ? DosFileNotFound : listedAlike == 1 ? DosOk : DosNameAmbiguous;
}

// A DOS path taken apart: its drive and the host names below the drive's root.
struct Resolved {
  int Drive = 0;
  std::vector<std::string> Names;
};

// The one entry the editor handed out by its listed name (a file dialog row, a file named on
// the command line): its host names below the drive's root, its folders included.
struct TiedName {
  int Drive = -1;                  // -1 when nothing is tied
  std::vector<std::string> Hosts;  // host names from below the root down to the entry
};
static TiedName Tied;

// The next host name on a chain of host names, when the names so far follow it and the DOS
// name is how the chain's next one is listed.
static bool NextOnChain(const std::vector<std::string>& chain, const Resolved& r,
                        const std::string& dosName, std::string& host) {
  size_t n = r.Names.size();
  if (n >= chain.size() || !std::equal(r.Names.begin(), r.Names.end(), chain.begin()) ||
      ListedName(chain[n]) != dosName)
    return false;
  host = chain[n];
  return true;
}

// A name on the way that already has its own host name, never looked up again: on the way to
// the tied entry, or to the drive's current folder, which is held by host names.
static bool KnownHostName(const Resolved& r, const std::string& dosName, std::string& host) {
  return (Tied.Drive == r.Drive && NextOnChain(Tied.Hosts, r, dosName, host)) ||
         NextOnChain(Drives[r.Drive].Cwd, r, dosName, host);
}

// Folders on the way must exist; the last name may be missing when lastMayBeMissing (it is
// then kept as its UTF-8 form). ".." is taken away by name, as DOS does, and fails at a root.
static int Resolve(const std::string& path, bool lastMayBeMissing, Resolved& r) {
  size_t pos = 0;
  r.Drive = CurrentDrive;
  if (path.size() >= 2 && path[1] == ':') {
    r.Drive = DriveIndex(path[0]);
    pos = 2;
  }
  if (!Mapped(r.Drive)) return DosInvalidDrive;
  r.Names.clear();
  if (pos < path.size() && IsSeparator(path[pos]))
    pos++;
  else
    r.Names = Drives[r.Drive].Cwd;

  std::vector<std::string> parts;
  while (pos <= path.size()) {
    size_t end = pos;
    while (end < path.size() && !IsSeparator(path[end])) end++;
    if (end > pos) parts.push_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  for (size_t i = 0; i < parts.size(); i++) {
    bool last = i + 1 == parts.size();
    if (parts[i] == ".") continue;
    if (parts[i] == "..") {
      if (r.Names.empty()) return DosPathNotFound;
      r.Names.pop_back();
      continue;
    }
    std::string host;
    int e = KnownHostName(r, parts[i], host) ? DosOk
                                              : HostName(HostPathOf(r.Drive, r.Names), parts[i], host);
    if (e == DosNameInvalid || e == DosNameAmbiguous) return e;
    if (e != DosOk && !(last && lastMayBeMissing)) return DosPathNotFound;
    r.Names.push_back(host);
    if (!last && !IsFolder(HostPathOf(r.Drive, r.Names))) return DosPathNotFound;
  }
  return DosOk;
}

// "D:\art\*.ans" as its folder part "D:\art\" and its last name "*.ans"; "D:*.ans" has its
// drive but no separator.
static void SplitLast(const std::string& path, std::string& folder, std::string& name) {
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos && path.size() >= 2 && path[1] == ':') cut = 1;
  folder = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  name = path.substr(cut == std::string::npos ? 0 : cut + 1);
}

void DosTieName(const std::string& dosPath, const std::string& hostName) {
  Tied = TiedName{};
  std::string folder, name;
  SplitLast(dosPath, folder, name);
  Resolved r;
  if (hostName.empty() || hostName == "." || hostName == ".." || ListedName(hostName) != name ||
      Resolve(folder, false, r) != DosOk)
    return;
  r.Names.push_back(hostName);
  Tied = TiedName{r.Drive, r.Names};
}

// --- Drives and current folders ---

static void CloseAll();

// The host's current folder may be deeper than PATH_MAX; getcwd then needs its own buffer.
void DosReset() {
  CloseAll();
  for (Drive& d : Drives) d = Drive{};
  Tied = TiedName{};
  Drives[2].Root = "/";
  char* cwd = getcwd(nullptr, 0);
  StartFolderLost = cwd == nullptr;
  if (cwd) {
    std::string rest = cwd;
    free(cwd);
    size_t pos = 0;
    while (pos < rest.size()) {
      size_t end = rest.find('/', pos);
      if (end == std::string::npos) end = rest.size();
      if (end > pos) Drives[2].Cwd.push_back(rest.substr(pos, end - pos));
      pos = end + 1;
    }
  }
  struct stat here;
  Start = StartFolder{};
  if (!StartFolderLost && stat(".", &here) == 0)
    Start = StartFolder{true, Drives[2].Cwd, here.st_dev, here.st_ino};
  CurrentDrive = 2;
}

bool DosStartFolderLost() { return StartFolderLost; }

void DosReturnToStartFolder() {
  if (!Start.Known || !Mapped(2)) return;
  Drives[2].Cwd = Start.Names;
  CurrentDrive = 2;
}

void DosMapDrive(char letter, const std::string& hostFolder) {
  int d = DriveIndex(letter);
  if (d < 0) return;
  std::string root = hostFolder;
  if (!root.empty() && root[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) root = Join(cwd, root);
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  Drives[d] = Drive{root, {}};
  // Removing the current drive falls back to C:, so that the current drive still exists.
  if (root.empty() && d == CurrentDrive && Mapped(2)) CurrentDrive = 2;
}

char DosCurrentDrive() { return static_cast<char>('A' + CurrentDrive); }

int DosSetDrive(char letter) {
  int d = DriveIndex(letter);
  if (!Mapped(d)) return DosInvalidDrive;
  CurrentDrive = d;
  return DosOk;
}

std::string DosCurrentDir(char drive) {
  int d = drive ? DriveIndex(drive) : CurrentDrive;
  if (!Mapped(d)) return "";
  return DosPathOf(d, Drives[d].Cwd);
}

int DosChangeDir(const std::string& path) {
  if (path.empty()) return DosPathNotFound;
  Resolved r;
  if (int e = Resolve(path, false, r)) return e;
  if (!IsFolder(HostPathOf(r.Drive, r.Names))) return DosPathNotFound;
  Drives[r.Drive].Cwd = r.Names;
  return DosOk;
}

int DosEnterFolder(const std::string& hostName) {
  if (hostName.empty() || hostName == "." || hostName == ".." ||
      hostName.find('/') != std::string::npos)
    return DosPathNotFound;
  std::vector<std::string> names = Drives[CurrentDrive].Cwd;
  names.push_back(hostName);
  if (!IsFolder(HostPathOf(CurrentDrive, names))) return DosPathNotFound;
  Drives[CurrentDrive].Cwd = names;
  return DosOk;
}

bool DosHostPath(const std::string& dosPath, std::string& hostPath, int& error) {
  Resolved r;
  error = Resolve(dosPath, true, r);
  if (error) return false;
  hostPath = HostPathOf(r.Drive, r.Names);
  return true;
}

// The host path's names below root, when root holds it.
static bool NamesBelow(const std::string& root, const std::string& path,
                       std::vector<std::string>& names) {
  if (root.empty()) return false;
  size_t n = root == "/" ? 0 : root.size();
  if (path.compare(0, n, root, 0, n) != 0 || (n < path.size() && path[n] != '/')) return false;
  names.clear();
  for (size_t pos = n; pos < path.size();) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    if (end > pos) names.push_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return true;
}

bool DosPathOfHost(const std::string& hostPath, std::string& dosPath) {
  std::string path = hostPath;
  if (path.empty() || path[0] != '/') {
    char* cwd = getcwd(nullptr, 0);  // may be deeper than PATH_MAX
    if (!cwd) return false;
    path = Join(cwd, path);
    free(cwd);
  }
  static const int Order[DriveCount] = {2, 3, 0, 1};  // C: first
  std::vector<std::string> names;
  for (int d : Order) {
    if (!NamesBelow(Drives[d].Root, path, names)) continue;
    dosPath = DosPathOf(d, names);
    // The path names this very entry, however its names or its folders' are listed.
    bool plain = std::none_of(names.begin(), names.end(),
                              [](const std::string& n) { return n == "." || n == ".."; });
    Tied = plain ? TiedName{d, names} : TiedName{};
    return true;
  }
  return false;
}

// --- Directory search ---

static uint8_t UpperCase(uint8_t c) {
  // The letters code page 437 has in both cases, besides ASCII.
  static const uint8_t Pairs[][2] = {{0x81, 0x9A}, {0x84, 0x8E}, {0x94, 0x99}, {0x86, 0x8F},
                                     {0x87, 0x80}, {0x82, 0x90}, {0x91, 0x92}, {0xA4, 0xA5}};
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  for (const auto& p : Pairs)
    if (c == p[0]) return p[1];
  return c;
}

static bool SameLetter(char a, char b) {
  return UpperCase(static_cast<uint8_t>(a)) == UpperCase(static_cast<uint8_t>(b));
}

// "*" is any run, "?" one character; on a "*" the match backs up to try a longer run.
static bool Glob(const std::string& mask, const std::string& name) {
  size_t m = 0, n = 0, starM = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (m < mask.size() && (mask[m] == '?' || SameLetter(mask[m], name[n]))) {
      m++;
      n++;
    } else if (starM != std::string::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') m++;
  return m == mask.size();
}

// As DOS, a name without an extension has an empty one: "X.*" matches "X", and "X." matches
// only names without a dot.
bool DosMaskMatches(const std::string& mask, const std::string& name) {
  if (Glob(mask, name)) return true;
  bool dotless = name.find('.') == std::string::npos;
  if (!dotless || mask.empty()) return false;
  if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0)
    return Glob(mask.substr(0, mask.size() - 2), name);
  if (mask.back() == '.') return Glob(mask.substr(0, mask.size() - 1), name);
  return false;
}

// Root does not see unwritable files as unwritable, so there the owner's write bit decides.
static bool ReadOnly(int dirFd, const char* name, const struct stat& st) {
  if (faccessat(dirFd, name, W_OK, 0) != 0) return true;
  return geteuid() == 0 && !(st.st_mode & S_IWUSR);
}

static Found Entry(int dirFd, const char* name) {
  Found f{ListedName(name), name, AttrArchive, 0};
  struct stat st;
  // A dangling link is still listed, as a file that will not open.
  bool ok = fstatat(dirFd, name, &st, 0) == 0 ||
            fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  std::string n = name;
  if (n == "." || n == "..") {
    f.Attr = AttrDirectory;
    return f;
  }
  if (ok && S_ISDIR(st.st_mode)) {
    f.Attr = AttrDirectory;
  } else {
    if (ok && S_ISREG(st.st_mode)) f.Size = static_cast<uint64_t>(st.st_size);
    if (ok && ReadOnly(dirFd, name, st)) f.Attr |= AttrReadOnly;
  }
  if (n[0] == '.') f.Attr |= AttrHidden;
  return f;
}

// Normal entries always; one with a hidden, system or directory bit only when the mask has it.
static bool Wanted(uint8_t attr, uint8_t attrMask) {
  constexpr uint8_t Special = AttrHidden | AttrSystem | AttrDirectory;
  return (attr & Special & ~attrMask) == 0;
}

static int Gather(const std::string& pathWithMask, uint8_t attrMask, std::vector<Found>& out) {
  std::string dir, mask;
  SplitLast(pathWithMask, dir, mask);
  Resolved r;
  if (int e = Resolve(dir, false, r)) return e;
  std::string folder = HostPathOf(r.Drive, r.Names);
  if (!IsFolder(folder)) return DosPathNotFound;
  DIR* d = opendir(folder.c_str());
  if (!d) return errno == EACCES ? DosAccessDenied : DosPathNotFound;
  bool atRoot = r.Names.empty();
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (atRoot && (n == "." || n == "..")) continue;
    Found f = Entry(dirfd(d), e->d_name);
    if (Wanted(f.Attr, attrMask) && DosMaskMatches(mask, f.Name)) out.push_back(std::move(f));
  }
  closedir(d);
  return DosOk;
}

static SearchSlot* SlotOf(const DosSearch& s) {
  if (s.Handle < 0) return nullptr;
  SearchSlot& slot = Searches[s.Handle % MaxSearches];
  if (!slot.Used || slot.Serial != s.Handle / MaxSearches) return nullptr;
  return &slot;
}

static int Report(DosSearch& s) {
  SearchSlot* slot = SlotOf(s);
  if (!slot || s.Next >= static_cast<int>(slot->Entries.size())) {
    DosFindClose(s);
    return DosNoMoreFiles;
  }
  const Found& f = slot->Entries[s.Next++];
  s.Name = f.Name;
  s.HostName = f.HostName;
  s.Attr = f.Attr;
  s.Size = f.Size;
  slot->LastUse = ++UseClock;
  return DosOk;
}

int DosFindFirst(const std::string& pathWithMask, uint8_t attrMask, DosSearch& s) {
  DosFindClose(s);
  std::vector<Found> found;
  if (int e = Gather(pathWithMask, attrMask, found)) return e;
  if (found.empty()) return DosNoMoreFiles;
  int pick = 0;
  for (int i = 0; i < MaxSearches; i++) {
    if (!Searches[i].Used) {
      pick = i;
      break;
    }
    if (Searches[i].LastUse < Searches[pick].LastUse) pick = i;
  }
  // Serials stay small enough that Serial * MaxSearches + slot fits an int.
  SearchSerial = (SearchSerial + 1) % (INT_MAX / MaxSearches);
  Searches[pick] = SearchSlot{true, SearchSerial, ++UseClock, std::move(found)};
  s.Handle = SearchSerial * MaxSearches + pick;
  s.Next = 0;
  return Report(s);
}

int DosFindNext(DosSearch& s) { return Report(s); }

void DosFindClose(DosSearch& s) {
  if (SearchSlot* slot = SlotOf(s)) *slot = SearchSlot{};
  s.Handle = -1;
}

// --- Files by handle ---

static void CloseAll() {
  for (OpenFile& f : Files) {
    if (f.Fd >= 0) close(f.Fd);
    f = OpenFile{};
  }
  for (SearchSlot& s : Searches) s = SearchSlot{};
}

static OpenFile* FileOf(int handle) {
  int i = handle - FirstHandle;
  if (i < 0 || i >= MaxHandles || Files[i].Fd < 0) return nullptr;
  return &Files[i];
}

static int FreeSlot() {
  for (int i = 0; i < MaxHandles; i++)
    if (Files[i].Fd < 0) return i;
  return -1;
}

// Opens a host file, refusing anything but a regular file. O_NONBLOCK keeps a FIFO without a
// writer from hanging the open; it is taken off again for the regular file that remains.
static int OpenRegular(const std::string& host, int flags, bool creating, int& fd) {
  struct stat st;
  if (stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return DosAccessDenied;
  fd = open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (creating && errno == ENOENT) return DosPathNotFound;
    return DosError(errno, Op::Open);
  }
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    fd = -1;
    return DosAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return DosOk;
}

static int OpenHandle(const std::string& path, int mode, bool creating, int& handle) {
  std::string host;
  int e;
  if (!DosHostPath(path, host, e)) return e;
  int slot = FreeSlot();
  if (slot < 0) return DosTooManyOpenFiles;
  static const int Access[] = {O_RDONLY, O_WRONLY, O_RDWR};
  int flags = Access[mode] | (creating ? O_CREAT | O_TRUNC : 0);
  int fd;
  if (int err = OpenRegular(host, flags, creating, fd)) return err;
  Files[slot] = OpenFile{fd, mode};
  handle = FirstHandle + slot;
  return DosOk;
}

int DosCreate(const std::string& path, int& handle) {
  return OpenHandle(path, OpenReadWrite, true, handle);
}

int DosOpen(const std::string& path, int mode, int& handle) {
  if (mode < OpenRead || mode > OpenReadWrite) return DosAccessDenied;
  return OpenHandle(path, mode, false, handle);
}

int DosRead(int handle, void* buf, uint32_t n, uint32_t& got) {
  got = 0;
  OpenFile* f = FileOf(handle);
  if (!f) return DosInvalidHandle;
  if (f->Mode == OpenWrite) return DosAccessDenied;
  char* p = static_cast<char*>(buf);
  while (got < n) {
    ssize_t r = read(f->Fd, p + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return DosError(errno, Op::Read);
    if (r == 0) break;
    got += static_cast<uint32_t>(r);
  }
  return DosOk;
}

// A write that stops short is a full disk; an error before that says why.
static int WriteAll(int fd, const char* p, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t w = write(fd, p + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return DosError(errno, Op::Write);
    if (w == 0) return DosDiskWriteError;
    done += static_cast<size_t>(w);
  }
  return DosOk;
}

// Writing zero bytes cuts the file at the current position, as DOS does.
int DosWrite(int handle, const void* buf, uint32_t n) {
  OpenFile* f = FileOf(handle);
  if (!f) return DosInvalidHandle;
  if (f->Mode == OpenRead) return DosAccessDenied;
  if (n == 0) {
    off_t at = lseek(f->Fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(f->Fd, at) != 0) return DosError(errno, Op::Write);
    return DosOk;
  }
  return WriteAll(f->Fd, static_cast<const char*>(buf), n);
}

int DosSeek(int handle, int64_t offset, int origin, uint64_t& position) {
  OpenFile* f = FileOf(handle);
  if (!f) return DosInvalidHandle;
  static const int Whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < SeekStart || origin > SeekEnd) return DosAccessDenied;
  off_t at = lseek(f->Fd, static_cast<off_t>(offset), Whence[origin]);
  if (at < 0) return DosError(errno, Op::Read);
  position = static_cast<uint64_t>(at);
  return DosOk;
}

int DosClose(int handle) {
  OpenFile* f = FileOf(handle);
  if (!f) return DosInvalidHandle;
  int r = close(f->Fd);
  int err = errno;
  *f = OpenFile{};
  return r == 0 || err == EINTR ? DosOk : DosError(err, Op::Write);
}

// --- Whole files ---

bool DosExists(const std::string& path) {
  std::string host;
  int e;
  struct stat st;
  return DosHostPath(path, host, e) && stat(host.c_str(), &st) == 0;
}

bool DosIsRegularFile(const std::string& path) {
  std::string host;
  int e;
  struct stat st;
  return DosHostPath(path, host, e) && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DosCanRead(const std::string& path) {
  std::string host;
  int e, fd;
  if (!DosHostPath(path, host, e) || OpenRegular(host, O_RDONLY, false, fd) != DosOk) return false;
  close(fd);
  return true;
}

static std::string FolderOf(const std::string& path) {
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// The kernel's rule for links in a sticky folder that everybody may write into (/tmp): such a
// link is followed only when it belongs to the folder's owner or to this user, so a link that
// another user planted there cannot turn a save onto a file only this user may write.
static bool MayFollow(const std::string& link, const struct stat& st) {
  struct stat folder;
  if (stat(FolderOf(link).c_str(), &folder) != 0) return false;
  bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
  return !shared || st.st_uid == folder.st_uid || st.st_uid == geteuid();
}

// The file a save writes: the end of the chain of symbolic links starting at path (it may not
// exist yet, for a link that points at a new file).
static int FollowLinks(std::string& path) {
  for (int i = 0; i < MaxLinkDepth; i++) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return DosOk;
    if (!MayFollow(path, st)) return DosAccessDenied;
    char target[PATH_MAX];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return DosError(errno, Op::Open);
    std::string t(target, static_cast<size_t>(n));
    path = t[0] == '/' ? t : Join(FolderOf(path), t);
  }
  return DosPathNotFound;
}

// A save in progress holds a lock on its temporary file, which dies with the process, so an
// unlocked one was left by a save that never finished. Where the file system takes no lock,
// only an old one is taken for stale: a fresh one may belong to a running editor. The name is
// removed while the lock is still held: a save that has just made that name and not locked it
// yet then cannot take the lock, or finds the name gone, and makes another.
static void RemoveIfStale(int dirFd, const char* name, const struct stat& st) {
  int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  bool old = time(nullptr) - st.st_mtime > StaleSaveSeconds;
  if (fd < 0) {
    if (old) unlinkat(dirFd, name, 0);
    return;
  }
  bool stale = old;
  struct stat now;
  if (fstat(fd, &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) stale = false;
  else if (flock(fd, LOCK_EX | LOCK_NB) == 0) stale = true;
  else if (errno == EWOULDBLOCK) stale = false;
  if (stale) unlinkat(dirFd, name, 0);
  close(fd);  // the lock, if taken, goes with it; the owner is gone, so nobody waits for it
}

// Exactly the names CreateTemp makes: the prefix and mkstemp's six letters or digits. A user's
// own ".ansimal-save-notes.txt" is not one of them.
static bool IsOurTempName(const std::string& name) {
  constexpr size_t Suffix = 6;
  std::string prefix = SaveTempPrefix;
  if (name.size() != prefix.size() + Suffix || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (size_t i = prefix.size(); i < name.size(); i++) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (!(c < 0x80 && std::isalnum(c))) return false;
  }
  return true;
}

void TidyFolderOncePerProcess(bool once) { Tidied.On = once; }

static void RemoveStaleTemps(const std::string& folder) {
  if (Tidied.On && Tidied.Folder == folder && Tidied.By == getpid()) return;
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  if (Tidied.On) Tidied = {true, folder, getpid()};
  while (dirent* e = readdir(d)) {
    struct stat st;
    if (!IsOurTempName(e->d_name)) continue;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) continue;
    RemoveIfStale(dirfd(d), e->d_name, st);
  }
  closedir(d);
}

// Creates and locks a temporary file in the folder. Another save may find the new file before
// the lock is on and remove it as stale; then the name no longer leads to our file and a new
// one is made. -1 with errno set when no file can be created.
static int CreateTemp(const std::string& folder, std::string& temp) {
  for (int i = 0; i < TempAttempts; i++) {
    temp = Join(folder, std::string(SaveTempPrefix) + "XXXXXX");
    int fd = mkstemp(temp.data());
    if (fd < 0) return -1;
    bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!locked && errno != EWOULDBLOCK) return fd;  // no locks here: the age rule protects it
    struct stat mine, named;
    if (locked && fstat(fd, &mine) == 0 && stat(temp.c_str(), &named) == 0 &&
        mine.st_ino == named.st_ino && mine.st_dev == named.st_dev)
      return fd;
    close(fd);
  }
  errno = EEXIST;
  return -1;
}

static void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

static int WriteSync(int fd, const std::string& bytes) {
  int e = WriteAll(fd, bytes.data(), bytes.size());
  if (!e && fsync(fd) != 0) e = DosError(errno, Op::Write);
  return e;
}

static int CloseChecked(int fd) {
  return close(fd) != 0 && errno != EINTR ? DosError(errno, Op::Write) : DosOk;
}

// Space for the whole new content, asked for before any old byte is touched. Where the file
// system cannot reserve without changing the size, only what lies beyond the old end is
// reserved (overwriting the old blocks needs none there); a failed reservation is undone.
static int Reserve(int fd, off_t oldSize, off_t newSize) {
  if (newSize == 0) return DosOk;
#if defined(__linux__)
  if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, newSize) == 0) return DosOk;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return DosError(errno, Op::Write);
#endif
  if (newSize <= oldSize) return DosOk;
  int err = posix_fallocate(fd, oldSize, newSize - oldSize);
  if (err == 0) return DosOk;
  if (ftruncate(fd, oldSize) != 0) return DosError(errno, Op::Write);
  return DosError(err, Op::Write);
}

// When the folder takes no new file, the old one is overwritten where it is. No file system
// lets that be undone: a kill while the new bytes go over the old ones leaves the new
// picture's beginning and the old file's rest. A full disk cannot, since the space is had
// first; and the file is never cut before the new bytes are in, so it never ends up empty.
static int SaveInPlace(const std::string& host, const std::string& bytes) {
  int fd = open(host.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return DosError(errno, Op::Open);
  struct stat st;
  int e = fstat(fd, &st) == 0 ? DosOk : DosError(errno, Op::Write);
  off_t size = static_cast<off_t>(bytes.size());
  if (!e) e = Reserve(fd, st.st_size, size);
  if (!e) e = WriteSync(fd, bytes);
  if (!e && size < st.st_size && (ftruncate(fd, size) != 0 || fsync(fd) != 0))
    e = DosError(errno, Op::Write);
  int c = CloseChecked(fd);
  return e ? e : c;
}

// --- What a save keeps of the file it replaces ---

#if defined(__linux__)
// The names or value of an extended attribute call, grown until it fits; false with errno set.
static bool XattrBytes(const std::function<ssize_t(char*, size_t)>& call, std::string& out) {
  for (;;) {
    ssize_t n = call(nullptr, 0);
    if (n < 0) return false;
    out.assign(static_cast<size_t>(n), '\0');
    n = call(out.data(), out.size());
    if (n >= 0) {
      out.resize(static_cast<size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;  // it grew in between: ask again
  }
}

// Copies every extended attribute of the old file onto the new one. Only a lost access
// control list can let more users at the file (the group bits then apply to the whole group),
// so only that refuses the save; user data such as a download's origin is kept where it can be.
static int CopyXattrs(const std::string& old, int fd) {
  std::string names;
  if (!XattrBytes([&](char* b, size_t n) { return listxattr(old.c_str(), b, n); }, names))
    return errno == ENOTSUP || errno == ENOSYS ? DosOk : DosAccessNotKept;
  for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    const char* name = names.c_str() + at;
    std::string value;
    bool kept =
        XattrBytes([&](char* b, size_t n) { return getxattr(old.c_str(), name, b, n); }, value) &&
        fsetxattr(fd, name, value.data(), value.size(), 0) == 0;
    if (!kept && std::strcmp(name, AclAccess) == 0) return DosAccessNotKept;
  }
  return DosOk;
}
#endif

// Rights the group bits give beyond what every user has: a file under another group would
// give them to other people.
static bool GroupBitsMatter(mode_t mode) { return ((mode >> 3) & ~mode & 07) != 0; }

// The new file takes the old one's owner (where root saves), group, permission bits and
// extended attributes. An access list the folder's default gave the new file, the old one
// never had, goes first: it would name users the old file did not let in.
static int KeepProperties(int fd, const std::string& old, const struct stat& st) {
#if defined(__linux__)
  if (getxattr(old.c_str(), AclAccess, nullptr, 0) < 0 && errno == ENODATA &&
      fremovexattr(fd, AclAccess) != 0 && errno != ENODATA && errno != ENOTSUP)
    return DosAccessNotKept;
#endif
  uid_t owner = geteuid() == 0 ? st.st_uid : static_cast<uid_t>(-1);
  struct stat now;
  if (fchown(fd, owner, st.st_gid) != 0 && (fstat(fd, &now) != 0 || now.st_gid != st.st_gid) &&
      GroupBitsMatter(st.st_mode))
    return DosAccessNotKept;
  // After the change of owner, which takes away set-user and set-group bits.
  if (fchmod(fd, st.st_mode & 07777) != 0) return DosError(errno, Op::Write);
#if defined(__linux__)
  return CopyXattrs(old, fd);
#else
  (void)old;
  return DosOk;
#endif
}

// --- Saving ---

int DosSaveFile(const std::string& dosPath, const std::string& bytes) {
  std::string host;
  int e;
  if (!DosHostPath(dosPath, host, e)) return e;
  return HostSaveFile(host, bytes);
}

// A batch's new output is written into a file without a name, which it gets once flushed:
// making it takes no turn at the folder's lock, which the workers of a batch otherwise queue
// for, and a crash leaves nothing behind. False where no such file can be made, or linked in
// for want of /proc; the caller then names a temporary file.
static bool SaveUnnamed(const std::string& folder, const std::string& host, const std::string& bytes,
                        int& e) {
#if defined(__linux__) && defined(O_TMPFILE)
  static const bool linkable = access(ProcFdFolder, X_OK) == 0;
  if (!linkable || folder == Group.NoUnnamedIn) return false;
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);  // the umask applies
  // Asked once a folder, not once in the batch's look and again in the ordinary save.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) Group.NoUnnamedIn = folder;
  struct stat mine;
  if (fd < 0 || fstat(fd, &mine) != 0) {
    if (fd >= 0) close(fd);
    return false;
  }
  e = WriteAll(fd, bytes.data(), bytes.size());
  if (e) close(fd);
  else Group.Pending.push_back({fd, mine.st_dev, "", host, folder});
  return true;
#else
  (void)folder, (void)host, (void)bytes, (void)e;
  return false;
#endif
}

int HostSaveNewFile(const std::string& host, const std::string& bytes) {
  int e;
  std::string folder = FolderOf(host);
  if (Group.On) {
    RemoveStaleTemps(folder);  // once a process in a batch
    if (SaveUnnamed(folder, host, bytes, e)) return e;
  }
  return HostSaveFile(host, bytes);
}

void SaveOverLinksPerProcess(bool on) { OverLinks = on; }

// Whether the entry at path is a symbolic link (dangling or not).
static bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int HostSaveFile(std::string host, const std::string& bytes) {
  int e;
  // A link that is to be replaced is no old file: nothing of where it points is kept or touched.
  bool link = OverLinks && IsLink(host);
  if (!OverLinks && (e = FollowLinks(host))) return e;
  struct stat old;
  bool exists = !link && stat(host.c_str(), &old) == 0;
  if (!link && !exists && errno != ENOENT) return DosError(errno, Op::Open);
  if (exists && !S_ISREG(old.st_mode)) return DosAccessDenied;
  if (exists && ReadOnly(AT_FDCWD, host.c_str(), old)) return DosAccessDenied;

  std::string folder = FolderOf(host);
  RemoveStaleTemps(folder);
  if (Group.On && !exists && !link && SaveUnnamed(folder, host, bytes, e)) return e;
  std::string temp;
  int fd = CreateTemp(folder, temp);
  if (fd < 0) {
    int err = errno;
    if (exists && (err == EACCES || err == EPERM || err == EROFS)) return SaveInPlace(host, bytes);
    return err == ENOENT || err == ENOTDIR ? DosPathNotFound : DosError(err, Op::Write);
  }
  if (exists) {
    e = KeepProperties(fd, host, old);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) e = DosError(errno, Op::Write);
  }
  struct stat mine;
  if (!e && Group.On && fstat(fd, &mine) == 0) {
    if ((e = WriteAll(fd, bytes.data(), bytes.size())) == DosOk) {
      Group.Pending.push_back({fd, mine.st_dev, temp, host, folder});
      return DosOk;
    }
  } else if (!e) {
    e = WriteSync(fd, bytes);
  }
  // The lock stays on until the rename, so no other save takes the file for stale before.
  if (!e && rename(temp.c_str(), host.c_str()) != 0) e = DosError(errno, Op::Write);
  if (e) unlink(temp.c_str());
  close(fd);  // fsync has reported any write error; the lock goes with the descriptor
  if (e) return e;
  SyncFolder(folder);
  return DosOk;
}

static std::vector<GroupedSaveFailure> JoinBehind();

// Only where locks are real: a waiting file is kept from other saves' tidying by its lock alone
// (the browser's file system grants every lock).
void GroupSavesPerProcess(bool on) {
#if defined(__linux__)
  if (!on) JoinBehind();  // a thread still running at the exit would end the process
  Group.On = on;
#else
  (void)on;
#endif
}

size_t GroupedSavesPending() { return Group.Pending.size(); }

// One flush of the file system writes every new file of the group at once. It reports an error
// of any file there, so only then is each file flushed by itself to learn which one it was.
static bool FlushedTogether(const std::vector<PendingSave>& pending) {
#if defined(__linux__)
  std::vector<dev_t> synced;
  for (const PendingSave& p : pending) {
    if (std::find(synced.begin(), synced.end(), p.Dev) != synced.end()) continue;
    if (syncfs(p.Fd) != 0) return false;
    synced.push_back(p.Dev);
  }
  return true;
#else
  (void)pending;
  return false;
#endif
}

// The file without a name gets the output's through its entry in /proc (the one way that
// needs no privilege). Refused if a file of that name has appeared since, which then stays.
static int LinkInPlace(const PendingSave& p) {
#if defined(__linux__)
  std::string self = ProcFdFolder + std::to_string(p.Fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, p.Host.c_str(), AT_SYMLINK_FOLLOW) == 0) return DosOk;
  return errno == EEXIST ? DosFileExists : DosError(errno, Op::Write);
#else
  (void)p;
  return DosAccessDenied;
#endif
}

static int PutInPlace(const PendingSave& p) {
  if (p.Temp.empty()) return LinkInPlace(p);
  return rename(p.Temp.c_str(), p.Host.c_str()) == 0 ? DosOk : DosError(errno, Op::Write);
}

// Flushes a group and puts each file in place; the files that failed.
static std::vector<GroupedSaveFailure> PlaceGroup(const std::vector<PendingSave>& group) {
  std::vector<GroupedSaveFailure> failed;
  bool together = FlushedTogether(group);
  std::vector<std::string> folders;
  std::vector<int> linked;
  for (const PendingSave& p : group) {
    int e = !together && fsync(p.Fd) != 0 ? DosError(errno, Op::Write) : DosOk;
    if (!e) e = PutInPlace(p);
    if (e) {
      if (!p.Temp.empty()) unlink(p.Temp.c_str());
      failed.push_back({p.Host, e});
    } else if (std::find(folders.begin(), folders.end(), p.Folder) == folders.end()) {
      folders.push_back(p.Folder);
    }
    if (!e && p.Temp.empty()) linked.push_back(p.Fd);
  }
  // A linked file's count of names lies in its own record, which the folder's flush does not
  // write: without it a crash would leave a name for a file recorded as having none. A second
  // sync of the file system writes those records and the folders alike.
  bool synced = !linked.empty() && together && FlushedTogether(group);
  if (!linked.empty() && !synced)
    for (int fd : linked) fsync(fd);
  for (const PendingSave& p : group) close(p.Fd);
  if (!synced)
    for (const std::string& folder : folders) SyncFolder(folder);
  return failed;
}

// The group handed over last is placed by a thread of its own while the batch writes the next:
// the flush waits for the disk, and the links queue for the folder, both without holding up
// the conversions. What it found is read once it has been joined.
#if defined(__linux__)
namespace {
std::thread Behind;
std::vector<PendingSave> BehindGroup;  // the thread's alone until it is joined
std::vector<GroupedSaveFailure> BehindFailed;
std::atomic<bool> BehindBusy{false};  // from the hand-over to the end of the thread's work
}  // namespace

bool GroupedSavesPlacing() { return BehindBusy.load(std::memory_order_acquire); }

static std::vector<GroupedSaveFailure> JoinBehind() {
  if (Behind.joinable()) Behind.join();
  BehindGroup.clear();
  return std::exchange(BehindFailed, {});
}
#else
static std::vector<GroupedSaveFailure> JoinBehind() { return {}; }
bool GroupedSavesPlacing() { return false; }
#endif

static void Append(std::vector<GroupedSaveFailure>& to, const std::vector<GroupedSaveFailure>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

std::vector<GroupedSaveFailure> PlaceGroupedSavesBehind() {
  std::vector<GroupedSaveFailure> failed = JoinBehind();
#if defined(__linux__)
  BehindGroup = std::move(Group.Pending);
  Group.Pending.clear();
  try {
    BehindBusy.store(true, std::memory_order_release);
    Behind = std::thread([] {
      BehindFailed = PlaceGroup(BehindGroup);
      BehindBusy.store(false, std::memory_order_release);
    });
  } catch (const std::system_error&) {  // no thread to be had: placed here and now
    BehindBusy.store(false, std::memory_order_release);
    Append(failed, PlaceGroup(BehindGroup));
    BehindGroup.clear();
  }
#else
  Append(failed, PlaceGroup(Group.Pending));
  Group.Pending.clear();
#endif
  return failed;
}

std::vector<GroupedSaveFailure> FinishGroupedSaves() {
  std::vector<GroupedSaveFailure> failed = JoinBehind();
  Append(failed, PlaceGroup(Group.Pending));
  Group.Pending.clear();
  return failed;
}

}  // namespace pc
