// The safe save over the host's POSIX file system: a locked temporary file beside the target,
// written, flushed and renamed over it with the old file's owner, rights and extended
// attributes; leftovers of saves that never finished are removed. Grouped saves wait open until
// the batch places them, with one flush of the file system and a thread of their own.
#include "pc/safe_save.h"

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

#include "pc/dos.h"
#include "pc/dos_host.h"

namespace pc {

namespace {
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
void (*StepWatch)(SaveStep, const std::string&) = nullptr;  // sees the flushes and placings, for tests
}  // namespace

void WatchSaveSteps(void (*watch)(SaveStep step, const std::string& path)) { StepWatch = watch; }

static void Note(SaveStep step, const std::string& path) {
  if (StepWatch) StepWatch(step, path);
}

// The flush of the new bytes of the file that is to be at host.
static int FlushFile(int fd, const std::string& host) {
  Note(SaveStep::FlushFile, host);
  return fsync(fd);
}

// --- Links, leftovers and temporary files ---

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
  Note(SaveStep::FlushFolder, folder);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

static int WriteSync(int fd, const std::string& bytes, const std::string& host) {
  int e = WriteAll(fd, bytes.data(), bytes.size());
  if (!e && FlushFile(fd, host) != 0) e = DosError(errno, Op::Write);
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
  if (!e) e = WriteSync(fd, bytes, host);
  if (!e && size < st.st_size && (ftruncate(fd, size) != 0 || FlushFile(fd, host) != 0))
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
  int e = DosOk;  // a save over a link to be replaced sets it nowhere before it is read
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
    e = WriteSync(fd, bytes, host);
  }
  // The lock stays on until the rename, so no other save takes the file for stale before.
  if (!e) Note(SaveStep::PutInPlace, host);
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
    Note(SaveStep::FlushFileSystem, p.Host);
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
  Note(SaveStep::PutInPlace, p.Host);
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
    int e = !together && FlushFile(p.Fd, p.Host) != 0 ? DosError(errno, Op::Write) : DosOk;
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
