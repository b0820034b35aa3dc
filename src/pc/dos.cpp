// DOS drives, folders, directory search and file handles over the host's POSIX file system.
// A DOS path is taken apart into host names below a drive's root folder (code page 437 in,
// UTF-8 out); every service works on the host path built from them and turns errno into DOS.
#include "pc/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "pc/cp437.h"
#include "pc/dos_host.h"
#include "pc/host.h"
#include "pc/safe_save.h"

namespace pc {

namespace {
constexpr int DriveCount = 4;         // A: to D:
constexpr int MaxSearches = 8;        // searches open at once; the least recently used is recycled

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
}  // namespace

// --- Errors ---

int DosError(int err, Op op) {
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

std::string Join(const std::string& folder, const std::string& name) {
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

bool ReadOnly(int dirFd, const char* name, const struct stat& st) {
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
  // A listing shows what other instances saved up to now.
  if (CurrentHost().SyncFiles) CurrentHost().SyncFiles();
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

int WriteAll(int fd, const char* p, size_t n) {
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

// --- Saving ---

int DosSaveFile(const std::string& dosPath, const std::string& bytes) {
  std::string host;
  int e;
  if (!DosHostPath(dosPath, host, e)) return e;
  return HostSaveFile(host, bytes);
}

}  // namespace pc
