// The recovery copy on disk: its name and lock, when it is written and removed, its format, and
// the offer of the copies that editors left behind. Copies go through the same safe save as
// pictures; a copy is only ever renamed or removed once it is in another form.
#include "files/recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "canvas/changes.h"
#include "canvas/cursor.h"
#include "canvas/picture_tag.h"
#include "canvas/undo.h"
#include "files/ansi_writer.h"
#include "pc/dos.h"
#include "pc/safe_save.h"
#include "ui/dialogs.h"
#include "ui/error_box.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {
constexpr char Magic[8] = {'A', 'N', 'S', 'I', 'M', 'A', 'L', 'R'};
constexpr size_t HeaderBytes = 26;  // magic, version, columns, rows, six positions
constexpr size_t PlaneBytes = CanvasCols * CanvasRows;
constexpr size_t CrcBytes = 4;
constexpr size_t VersionOneBytes = HeaderBytes + 3 * PlaneBytes + CrcBytes;  // no attribute plane
constexpr size_t TagLengthBytes = 4;
// Without the tag: the picture's name and record, at most MaxTagBytes, follow the planes.
constexpr size_t FileBytes = HeaderBytes + 4 * PlaneBytes + TagLengthBytes + CrcBytes;
constexpr size_t MaxTagBytes = 65536;  // a long path and the largest SAUCE comment block fit
constexpr size_t TallBytes = 4;  // a taller picture's view row and height, before its other rows
constexpr size_t LargestCopyBytes =
    FileBytes + MaxTagBytes + TallBytes + (PictureMaxRows - ShownRows) * sizeof(PictureRow);
constexpr uint8_t LastColour = 7;
constexpr uint8_t AllAttrs = AttrBold | AttrBlink;
constexpr const char* CopySuffix = ".recovery";
constexpr const char* LockSuffix = ".lock";
constexpr const char* SetAsideSuffix = ".defekt";
constexpr const char* ToldNewerSuffix = ".neuer";  // beside a newer version's copy: the user was told
constexpr const char* AnsiSuffix = ".ans";  // a declined copy's picture for other programs
constexpr const char* NamePattern = "/bild-XXXXXX.lock";
constexpr int NameAttempts = 8;  // new names tried when another editor took ours
constexpr int FreeNameAttempts = 100;  // "-2" .. "-99" tried beside a name that is taken
// Up to this many copies left behind are offered one after the other; more (a crash loop, many
// killed editors) are answered with one question and one report.
constexpr size_t OfferedOneByOne = 3;
constexpr uint64_t Never = UINT64_MAX;

// What besides the cells goes into the copy; a change of it alone makes a copy due too.
struct Placement {
  uint16_t CursorX, CursorY, BlockX1, BlockY1, BlockX2, BlockY2;
  bool operator==(const Placement&) const = default;
};

std::string Folder;             // where copies go; "" keeps none
std::string Stem;               // own copy's path without its suffix; "" until the first write
int LockFd = -1;                // the own lock file, held while this editor runs
bool CopyOnDisk = false;        // the own copy exists
uint32_t SeenChanges = 0;       // PictureChangeCount at the last tick
Placement SeenPlacement{};      // the placement at the last tick
uint64_t PendingSince = Never;  // host microseconds when the first change not in the copy was seen
uint64_t LastWrite = Never;     // host microseconds of the last write (or attempt)
RecoveredPicture Offered;       // the copy being offered at start-up
RecoveredPicture Aside;         // the canvas while a copy is encoded as ANSI in its place
}  // namespace

// --- The file ---

static uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < n; i++) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

uint32_t RecoveryChecksum(const std::string& bytes) {
  return Crc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

static void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

static void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

static uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

static uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24);
}

static void PutPlane(std::string& out, const uint8_t (&plane)[CanvasCols][CanvasRows]) {
  out.append(reinterpret_cast<const char*>(&plane[0][0]), PlaneBytes);
}

// A taller picture goes on after the planes of its shown rows: the view row, the height, and
// the other rows whole, so a copy of a picture of one screen is what it always was.
static void PutOtherRows(std::string& out) {
  if (!PictureTall()) return;
  const PictureRows& rows = WholePicture();
  Put16(out, static_cast<uint16_t>(ViewRow));
  Put16(out, static_cast<uint16_t>(rows.size()));
  auto put = [&out](auto from, auto to) {
    out.append(reinterpret_cast<const char*>(&*from), static_cast<size_t>(to - from) * sizeof(PictureRow));
  };
  put(rows.begin(), rows.begin() + ViewRow);
  put(rows.begin() + ViewRow + ShownRows, rows.end());
}

std::string EncodeRecovery() {
  std::string out(Magic, sizeof Magic);
  for (uint16_t v : {RecoveryVersion, uint16_t{CanvasCols}, uint16_t{CanvasRows}}) Put16(out, v);
  for (uint16_t v : {CursorX, CursorY, BlockX1, BlockY1, BlockX2, BlockY2}) Put16(out, v);
  PutPlane(out, CharPlane);
  PutPlane(out, ForePlane);
  PutPlane(out, BackPlane);
  PutPlane(out, AttrPlane);
  std::string tag = TakePictureTag();
  if (tag.size() > MaxTagBytes) tag.clear();  // the cells matter more than a name
  Put32(out, static_cast<uint32_t>(tag.size()));
  out += tag;
  PutOtherRows(out);
  Put32(out, RecoveryChecksum(out));
  return out;
}

// What a cell's colours and attributes may be, in the planes and in the other rows alike.
static bool CellValid(uint8_t fore, uint8_t back, uint8_t attrs) {
  return fore <= LastColour && back <= LastColour && (attrs & ~AllAttrs) == 0;
}

static bool PlanesValid(const RecoveredPicture& r) {
  for (int x = 0; x < CanvasCols; x++)
    for (int y = 0; y < CanvasRows; y++)
      if (!CellValid(r.Fores[x][y], r.Backs[x][y], r.Attrs[x][y])) return false;
  return true;
}

static bool RowsValid(const PictureRows& rows) {
  for (const PictureRow& row : rows)
    for (int x = 0; x < ShownCols; x++)
      if (!CellValid(row.Fores[x], row.Backs[x], row.Attrs[x])) return false;
  return true;
}

// Positions the editor can be in: the cursor on a cell, the marks all unset or an ordered block.
static bool PlacesValid(const RecoveredPicture& r) {
  if (r.CursorX >= CanvasCols || r.CursorY >= CanvasRows) return false;
  if (r.BlockX1 == NoMark && r.BlockY1 == NoMark && r.BlockX2 == NoMark && r.BlockY2 == NoMark)
    return true;
  return r.BlockX1 <= r.BlockX2 && r.BlockX2 < CanvasCols && r.BlockY1 <= r.BlockY2 &&
         r.BlockY2 < CanvasRows;
}

RecoveryFault DecodeRecovery(const std::string& bytes, RecoveredPicture& out) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() < sizeof Magic + 2 || std::memcmp(p, Magic, sizeof Magic) != 0) return RecoveryFault::Corrupt;
  uint16_t version = Get16(p + 8);
  if (version > RecoveryVersion) return RecoveryFault::Newer;
  constexpr size_t TagAt = HeaderBytes + 4 * PlaneBytes + TagLengthBytes;
  size_t tagBytes = version > 1 && bytes.size() >= FileBytes ? Get32(p + TagAt - TagLengthBytes) : 0;
  size_t size = version == 1 ? VersionOneBytes : FileBytes + tagBytes;
  if (version == 0 || tagBytes > MaxTagBytes) return RecoveryFault::Corrupt;
  // A taller picture's part, between the tag and the checksum.
  const uint8_t* tall = p + TagAt + tagBytes;
  uint16_t view = 0, height = ShownRows;
  if (version > 1 && bytes.size() >= size + TallBytes) {
    view = Get16(tall);
    height = Get16(tall + 2);
    if (height < ShownRows || height > PictureMaxRows || view > height - ShownRows) return RecoveryFault::Corrupt;
    size += TallBytes + static_cast<size_t>(height - ShownRows) * sizeof(PictureRow);
  }
  if (bytes.size() != size) return RecoveryFault::Corrupt;
  if (Get32(p + size - CrcBytes) != Crc32(p, size - CrcBytes)) return RecoveryFault::Corrupt;
  if (Get16(p + 10) != CanvasCols || Get16(p + 12) != CanvasRows) return RecoveryFault::Corrupt;
  RecoveredPicture r;
  uint16_t* places[] = {&r.CursorX, &r.CursorY, &r.BlockX1, &r.BlockY1, &r.BlockX2, &r.BlockY2};
  for (int i = 0; i < 6; i++) *places[i] = Get16(p + 14 + 2 * i);
  std::memcpy(r.Chars, p + HeaderBytes, PlaneBytes);
  std::memcpy(r.Fores, p + HeaderBytes + PlaneBytes, PlaneBytes);
  std::memcpy(r.Backs, p + HeaderBytes + 2 * PlaneBytes, PlaneBytes);
  if (version == 1) {
    std::memset(r.Attrs, NoAttrs, PlaneBytes);
  } else {
    std::memcpy(r.Attrs, p + HeaderBytes + 3 * PlaneBytes, PlaneBytes);
    r.Tag = bytes.substr(TagAt, tagBytes);
  }
  if (!PlacesValid(r) || !PlanesValid(r)) return RecoveryFault::Corrupt;
  r.ViewRow = view;
  r.Others.resize(height - ShownRows);
  if (!r.Others.empty()) std::memcpy(r.Others.data(), tall + TallBytes, r.Others.size() * sizeof(PictureRow));
  if (!RowsValid(r.Others)) return RecoveryFault::Corrupt;
  out = std::move(r);
  return RecoveryFault::None;
}

// --- The canvas ---

static void TakeCanvas(RecoveredPicture& r) {
  std::memcpy(r.Chars, CharPlane, PlaneBytes);
  std::memcpy(r.Fores, ForePlane, PlaneBytes);
  std::memcpy(r.Backs, BackPlane, PlaneBytes);
  std::memcpy(r.Attrs, AttrPlane, PlaneBytes);
  r.CursorX = CursorX;
  r.CursorY = CursorY;
  r.BlockX1 = BlockX1;
  r.BlockY1 = BlockY1;
  r.BlockX2 = BlockX2;
  r.BlockY2 = BlockY2;
  const PictureRows& rows = WholePicture();
  r.ViewRow = static_cast<uint16_t>(ViewRow);
  r.Others.assign(rows.begin(), rows.begin() + ViewRow);
  r.Others.insert(r.Others.end(), rows.begin() + ViewRow + ShownRows, rows.end());
}

// An undo step open around it keeps a taller picture whole before the planes change.
static void PutCanvas(const RecoveredPicture& r) {
  if (PictureTall() || !r.Others.empty()) KeepPictureForUndo();
  std::memcpy(CharPlane, r.Chars, PlaneBytes);
  std::memcpy(ForePlane, r.Fores, PlaneBytes);
  std::memcpy(BackPlane, r.Backs, PlaneBytes);
  std::memcpy(AttrPlane, r.Attrs, PlaneBytes);
  PictureRows rows(r.Others.begin(), r.Others.begin() + r.ViewRow);
  rows.resize(r.ViewRow + ShownRows);
  for (int y = 0; y < ShownRows; y++) RowFromCanvas(y, rows[r.ViewRow + y]);
  rows.insert(rows.end(), r.Others.begin() + r.ViewRow, r.Others.end());
  ReplacePicture(std::move(rows), r.ViewRow);
  CursorX = r.CursorX;
  CursorY = r.CursorY;
  BlockX1 = r.BlockX1;
  BlockY1 = r.BlockY1;
  BlockX2 = r.BlockX2;
  BlockY2 = r.BlockY2;
}

static Placement CurrentPlacement() {
  return {CursorX, CursorY, BlockX1, BlockY1, BlockX2, BlockY2};
}

// --- Folder, names and locks ---

std::string DefaultRecoveryFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/ansimal";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state/ansimal";
  return "";
}

// Every missing folder on the way, private to the user as state folders are.
static bool MakeFolders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); at++) {
    if (at < path.size() && path[at] != '/') continue;
    std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// True while the descriptor is still the file the path names (nobody removed it meanwhile).
static bool StillNamed(int fd, const std::string& path) {
  struct stat mine, named;
  return fstat(fd, &mine) == 0 && stat(path.c_str(), &named) == 0 && mine.st_ino == named.st_ino &&
         mine.st_dev == named.st_dev;
}

// A new lock file, locked before its copy ever exists, so another editor never takes a copy
// of a running one for left behind; the stem of its name, or -1.
static int NewLockedName(std::string& stem) {
  for (int i = 0; i < NameAttempts; i++) {
    std::string lock = Folder + NamePattern;
    int fd = mkostemps(lock.data(), static_cast<int>(std::strlen(LockSuffix)), O_CLOEXEC);
    if (fd < 0) return -1;
    stem = lock.substr(0, lock.size() - std::strlen(LockSuffix));
    bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    // While another editor holds it, that editor found it alone and removes it.
    bool busy = !locked && errno == EWOULDBLOCK;
    if (locked && StillNamed(fd, lock) && !Exists(stem + CopySuffix)) return fd;
    if (!busy && StillNamed(fd, lock)) unlink(lock.c_str());
    close(fd);
  }
  return -1;
}

static bool ClaimOwnName() {
  if (LockFd >= 0) return true;
  if (!MakeFolders(Folder)) return false;
  std::string stem;
  int fd = NewLockedName(stem);
  if (fd < 0) return false;
  LockFd = fd;
  Stem = stem;
  return true;
}

void RemoveRecoveryCopy() {
  if (CopyOnDisk) unlink((Stem + CopySuffix).c_str());
  CopyOnDisk = false;
}

void UseRecoveryFolder(const std::string& folder) { Folder = folder; }

void RecoveryReset() {
  if (LockFd >= 0) close(LockFd);
  LockFd = -1;
  Stem.clear();
  CopyOnDisk = false;
  SeenChanges = PictureChangeCount();
  SeenPlacement = CurrentPlacement();
  PendingSince = LastWrite = Never;
}

std::string RecoveryCopyPath() { return CopyOnDisk ? Stem + CopySuffix : ""; }

void EndRecovery() {
  RemoveRecoveryCopy();
  if (LockFd >= 0) {
    unlink((Stem + LockSuffix).c_str());
    close(LockFd);
  }
  RecoveryReset();
}

// --- Writing ---

// A blank picture (nothing a file would keep) keeps the copy there is: after New on unsaved
// work that copy holds the work.
static bool WriteCopy() {
  if (RowsBlankFrom(0)) return true;
  if (!ClaimOwnName()) return false;
  if (pc::HostSaveFile(Stem + CopySuffix, EncodeRecovery()) != pc::DosOk) return false;
  CopyOnDisk = true;
  return true;
}

bool WriteRecoveryNow() {
  if (Folder.empty() || !PictureHasUnsavedChanges()) return true;
  SeenChanges = PictureChangeCount();
  SeenPlacement = CurrentPlacement();
  PendingSince = Never;
  return WriteCopy();
}

void RecoveryTick(uint64_t now) {
  if (Folder.empty()) return;
  uint32_t changes = PictureChangeCount();
  Placement placement = CurrentPlacement();
  bool news = changes != SeenChanges || !(placement == SeenPlacement);
  SeenChanges = changes;
  SeenPlacement = placement;
  // A picture on disk needs no new copy; the one there may hold work that Open replaced.
  if (!PictureHasUnsavedChanges()) {
    PendingSince = Never;
    return;
  }
  if (news && PendingSince == Never) PendingSince = now;
  if (PendingSince == Never || now < PendingSince + RecoveryDelayMicros) return;
  if (LastWrite != Never && now < LastWrite + RecoverySpacingMicros) return;
  LastWrite = now;
  if (WriteCopy()) PendingSince = Never;
}

uint64_t RecoveryDue() {
  if (Folder.empty() || PendingSince == Never) return Never;
  uint64_t due = PendingSince + RecoveryDelayMicros;
  return LastWrite == Never ? due : std::max(due, LastWrite + RecoverySpacingMicros);
}

// --- The offer at start-up ---

// Copies, lock files and marks in the folder by name, without their suffix, each name once.
static std::vector<std::string> StemsInFolder() {
  std::vector<std::string> stems;
  DIR* d = opendir(Folder.c_str());
  if (!d) return stems;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    for (std::string suffix : {CopySuffix, LockSuffix, ToldNewerSuffix})
      if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        stems.push_back(Folder + "/" + name.substr(0, name.size() - suffix.size()));
  }
  closedir(d);
  std::sort(stems.begin(), stems.end());
  stems.erase(std::unique(stems.begin(), stems.end()), stems.end());
  return stems;
}

static void LetGo(const std::string& stem, int fd) {
  unlink((stem + LockSuffix).c_str());
  close(fd);
}

// A lock that is no file (a link, a folder) is held by no editor, and cannot be taken: its
// copy moves to a name under a new lock of our own and is offered as any other. The odd
// entry itself is left as it is.
static int AdoptCopy(std::string& stem) {
  if (!Exists(stem + CopySuffix)) return -1;
  std::string fresh;
  int fd = NewLockedName(fresh);
  if (fd < 0) return -1;
  if (rename((stem + CopySuffix).c_str(), (fresh + CopySuffix).c_str()) != 0) {
    LetGo(fresh, fd);  // another editor took it first
    return -1;
  }
  stem = fresh;
  return fd;
}

// The lock of a copy whose editor no longer runs, now held by us; -1 while its editor runs or
// when there is no copy. A missing lock file is made anew; one that an editor left behind
// without a copy (it ended after a save, by a crash) is removed.
static int ClaimLeftCopy(std::string& stem) {
  std::string lock = stem + LockSuffix;
  struct stat st;
  if (lstat(lock.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return AdoptCopy(stem);
  int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNamed(fd, lock)) {
    close(fd);
    return -1;
  }
  if (!Exists(stem + CopySuffix)) {
    unlink((stem + ToldNewerSuffix).c_str());
    unlink(lock.c_str());
    close(fd);
    return -1;
  }
  return fd;
}

// The whole file, refused when it is no regular file or longer than any copy can be.
static bool ReadCopy(const std::string& path, std::string& bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // As large as the file says, not past the largest copy; one byte more shows a copy too long.
  size_t size = ok && static_cast<uint64_t>(st.st_size) < LargestCopyBytes ? static_cast<size_t>(st.st_size)
                                                                          : LargestCopyBytes;
  std::vector<char> buffer(size + 1);
  size_t got = 0;
  while (ok && got < buffer.size()) {
    ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (ok) bytes.assign(buffer.data(), got);
  return ok;
}

// A name beside the given one that is not taken: "name.ext", then "name-2.ext" and on.
static bool FreeName(const std::string& base, const std::string& ext, std::string& name) {
  for (int i = 1; i < FreeNameAttempts; i++) {
    name = i == 1 ? base + ext : base + "-" + std::to_string(i) + ext;
    if (!Exists(name)) return true;
  }
  return false;
}

// Renamed, never removed: a later version or a person may still make something of it.
static std::string SetAside(const std::string& stem) {
  std::string name;
  if (!FreeName(stem, SetAsideSuffix, name) || rename((stem + CopySuffix).c_str(), name.c_str()) != 0)
    return "";
  return name.substr(name.rfind('/') + 1);
}

static void ReportSetAside(const std::string& stem) {
  std::string aside = SetAside(stem);
  std::string why = aside.empty() ? "Sie bleibt, wo sie ist." : "Beiseitegelegt als " + aside;
  ErrorBoxLines("Wiederherstellungskopie ist beschädigt.", why.c_str());
}

// A newer version's copy stays for that version to offer; the user hears of it once, and a
// mark beside it says so (it goes with the copy).
static bool TellNewerOnce(const std::string& stem) {
  int fd = open((stem + ToldNewerSuffix).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// The copy's picture as ANSI bytes, and whether they read back as it exactly.
static std::string AnsiOf(const RecoveredPicture& r, bool& exact) {
  TakeCanvas(Aside);
  PutCanvas(r);
  std::string bytes = EncodeAnsi();
  exact = ReadsBackAsPicture(bytes);
  PutCanvas(Aside);
  return bytes;
}

enum class Kept { Exactly, BesideItsCopy, Failed };

// The copy as an ANSI file named after the time it was last written, in the same folder. The
// copy goes only when that file reads back as the picture; otherwise it is the only exact one
// and stays beside the file under the file's name, to be offered again. A copy that has its
// file beside it already was kept so before. error: why it failed.
static Kept KeepAsAnsi(const std::string& stem, const RecoveredPicture& r, int& error) {
  std::string copy = stem + CopySuffix;
  if (Exists(stem + AnsiSuffix)) return Kept::BesideItsCopy;
  struct stat st;
  time_t when = stat(copy.c_str(), &st) == 0 ? st.st_mtime : time(nullptr);
  struct tm t;
  localtime_r(&when, &t);
  char base[48];
  std::strftime(base, sizeof base, "/bild-%Y-%m-%d-%H%M%S", &t);
  std::string name;
  bool exact = false;
  error = FreeName(Folder + base, AnsiSuffix, name) ? pc::HostSaveFile(name, AnsiOf(r, exact)) : pc::DosAccessDenied;
  if (error != pc::DosOk) return Kept::Failed;
  if (exact) {
    unlink(copy.c_str());
    return Kept::Exactly;
  }
  std::string beside = name.substr(0, name.size() - std::strlen(AnsiSuffix)) + CopySuffix;
  if (!Exists(beside)) rename(copy.c_str(), beside.c_str());
  return Kept::BesideItsCopy;
}

static void ReportKept(Kept kept, int error) {
  if (kept == Kept::Failed) ErrorBox("Kopie konnte nicht gesichert werden.", error);
  if (kept == Kept::BesideItsCopy)
    ErrorBoxLines("Die ANSI-Datei hält das Bild nicht genau.", "Die Kopie bleibt und wird wieder angeboten.");
}

// The picture of the copy becomes the editor's, unsaved, as one undo step like Open; its own
// copy is written before the old one goes. Entered and left with the cursor mark off.
static void LoadCopy(const std::string& stem, const RecoveredPicture& r) {
  ToggleCursorMark();  // an undo step begins and ends with the mark shown
  RunAsStep([&r] {
    PutCanvas(r);
    PutPictureTag(r.Tag);
    NotePictureChanged();
    RedrawRows(0, ShownRows - 1);
    ToggleCursorMark();
  });
  ToggleCursorMark();
  if (WriteRecoveryNow()) unlink((stem + CopySuffix).c_str());
}

static RecoveryFault ReadOffered(const std::string& stem) {
  std::string bytes;
  return ReadCopy(stem + CopySuffix, bytes) ? DecodeRecovery(bytes, Offered) : RecoveryFault::Corrupt;
}

// True when the copy was loaded.
static bool OfferCopy(const std::string& stem) {
  RecoveryFault fault = ReadOffered(stem);
  if (fault == RecoveryFault::Newer) {
    if (TellNewerOnce(stem))
      ErrorBoxLines("Kopie stammt von einer neueren Version.", "Sie bleibt für diese Version liegen.");
    return false;
  }
  if (fault != RecoveryFault::None) {
    ReportSetAside(stem);
    return false;
  }
  if (ConfirmBox(Dos("Bild wiederherstellen ?")) == 1) {
    LoadCopy(stem, Offered);
    return true;
  }
  int error = pc::DosOk;
  Kept kept = KeepAsAnsi(stem, Offered, error);
  ReportKept(kept, error);
  return false;
}

// Said once at start-up, where a box may open: later failures to write are only retried.
static bool FolderUsable() {
  if (MakeFolders(Folder) && access(Folder.c_str(), W_OK | X_OK) == 0) return true;
  ErrorBoxLines("Keine Wiederherstellungskopien möglich:", "ihr Ordner fehlt oder ist schreibgeschützt.");
  return false;
}

struct LeftCopy {
  std::string Stem;
  int Fd;          // its lock, held
  time_t Written;  // when the copy was last written
};

// Every copy left behind, claimed, newest first.
static std::vector<LeftCopy> ClaimLeftCopies() {
  std::vector<LeftCopy> left;
  for (std::string stem : StemsInFolder()) {
    if (stem == Stem) continue;
    int fd = ClaimLeftCopy(stem);
    if (fd < 0) continue;
    struct stat st;
    left.push_back({stem, fd, stat((stem + CopySuffix).c_str(), &st) == 0 ? st.st_mtime : 0});
  }
  std::stable_sort(left.begin(), left.end(), [](const LeftCopy& a, const LeftCopy& b) { return a.Written > b.Written; });
  return left;
}

// What was done with many copies, counted for one report.
struct ManyDone {
  int Kept = 0, KeptBeside = 0, Failed = 0, SetAside = 0, Newer = 0;
};

static void ReportMany(const ManyDone& done) {
  std::string what = std::to_string(done.Kept + done.KeptBeside) + " Bilder als ANSI-Dateien gesichert.";
  std::string why;
  auto add = [&why](int n, const char* text) {
    if (n > 0) why += (why.empty() ? "" : ", ") + std::to_string(n) + text;
  };
  add(done.KeptBeside, " mit Kopie");
  add(done.Failed, " nicht sicherbar");
  add(done.SetAside, " beschädigt");
  add(done.Newer, " von neuerer Version");
  ErrorBoxLines(what.c_str(), why.empty() ? "Im Ordner der Wiederherstellungskopien." : (why + ".").c_str());
}

// One question for them all: "OK" loads the newest, and every other copy is kept as an ANSI
// file as "Abbruch" keeps one; one box then says what became of them.
static void OfferMany(const std::vector<LeftCopy>& left) {
  std::string what = std::to_string(left.size()) + " Bilder zum Wiederherstellen gefunden.";
  bool load = WarningBox(what.c_str(), "OK: das neueste laden, die übrigen sichern.") == 1;
  ManyDone done;
  for (const LeftCopy& c : left) {
    RecoveryFault fault = ReadOffered(c.Stem);
    if (fault == RecoveryFault::Newer) {
      done.Newer += TellNewerOnce(c.Stem);
    } else if (fault != RecoveryFault::None) {
      done.SetAside += !SetAside(c.Stem).empty();
    } else if (load) {
      LoadCopy(c.Stem, Offered);
      load = false;
    } else {
      int error = pc::DosOk;
      Kept kept = KeepAsAnsi(c.Stem, Offered, error);
      (kept == Kept::Exactly ? done.Kept : kept == Kept::BesideItsCopy ? done.KeptBeside : done.Failed)++;
    }
  }
  ReportMany(done);
}

void OfferRecoveredPictures() {
  if (Folder.empty() || !FolderUsable()) return;
  std::vector<LeftCopy> left = ClaimLeftCopies();
  if (left.size() > OfferedOneByOne) {
    OfferMany(left);
  } else {
    for (const LeftCopy& c : left)
      if (OfferCopy(c.Stem)) break;
  }
  for (const LeftCopy& c : left) LetGo(c.Stem, c.Fd);
  WaitForRelease();  // the press that answered is no press on the canvas
}
