// Reading and checking host files for the tools: open without blocking, look at what was
// opened, read at most the limit and one byte more, and name what is wrong.
#include "pc/host_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/cp437.h"
#include "pc/dos.h"

namespace pc {

namespace {
constexpr size_t ReadChunk = 65536;
constexpr size_t Mebibyte = 1024 * 1024;
constexpr char32_t FirstPrintable = 0x20, Delete = 0x7F;
constexpr char32_t FirstC1 = 0x80, LastC1 = 0x9F;  // the second set of control codes

// Why a file of this type is not read or written as a file; empty for a regular file.
std::string TypeReason(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISFIFO(mode)) return "is a FIFO (named pipe)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
  if (S_ISSOCK(mode)) return "is a socket";
  return "is not a regular file";
}
}  // namespace

std::string SizeText(size_t bytes) {
  if (bytes % Mebibyte == 0) return std::to_string(bytes / Mebibyte) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// The limit itself, so that the message says what to raise.
static std::string OpenFileLimitReason() {
  struct rlimit limit;
  std::string reason = "too many files open at once";
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    reason += " (the limit of open files, ulimit -n, is " + std::to_string(limit.rlim_cur) + ")";
  return reason;
}

std::string HostErrorReason(int err) {
  switch (err) {
    case ENOENT: return "no such file";
    case EISDIR: return "is a folder";
    case ENOTDIR: return "a part of the path is not a folder";
    case ENAMETOOLONG: return "name too long";
    case ELOOP: return "too many levels of symbolic links";
    case EACCES: case EPERM: return "permission denied";
    case EROFS: return "read-only file system";
    case ENOSPC: case EDQUOT: return "no space left on the disk";
    case EFBIG: return "file too large for the file system";
    case EIO: return "input/output error";
    case EMFILE: return OpenFileLimitReason();
    case ENFILE: return "too many files open on the whole system";
    default: return std::strerror(err);
  }
}

std::string SaveErrorReason(int dosError) {
  switch (dosError) {
    case DosPathNotFound: return "no such folder";
    case DosAccessDenied: return "permission denied, or a read-only file";
    case DosDiskWriteError: return "no space left on the disk, or a write error";
    case DosAccessNotKept: return "its group or access list cannot be kept";
    case DosFileExists: return "a file of that name appeared meanwhile";
    case DosTooManyOpenFiles: return OpenFileLimitReason();
    default: return "DOS error " + std::to_string(dosError);
  }
}

// A terminal would take a stray byte for part of a character, or a control code for a command.
static bool Printable(char32_t u) { return u >= FirstPrintable && u != Delete && !(u >= FirstC1 && u <= LastC1); }

std::string PrintableName(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t from = i;
    char32_t u;
    bool decoded = NextCodePoint(text, i, u);
    if (decoded && Printable(u)) {
      out.append(text, from, i - from);
      continue;
    }
    for (size_t k = from; k < i; k++) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[k]));
      out += escaped;
    }
  }
  return out;
}

// O_NONBLOCK keeps a FIFO without a writer from hanging the open; what was opened is looked at
// before a byte is read.
int OpenHostInput(const std::string& hostPath, std::string& reason) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    reason = HostErrorReason(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    reason = HostErrorReason(errno);
    close(fd);
    return -1;
  }
  reason = TypeReason(st.st_mode);
  if (!reason.empty()) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

HostRead ReadHostFile(const std::string& hostPath, size_t maxBytes, std::string& bytes, std::string& reason) {
  bytes.clear();
  int fd = OpenHostInput(hostPath, reason);
  if (fd < 0) return HostRead::Refused;
  reason = "larger than " + SizeText(maxBytes);
  struct stat st;
  if (fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) {
    close(fd);
    return HostRead::TooLarge;
  }
  // The file may grow while it is read: the limit holds for what is read, not for its size.
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t have = 0;
  for (;;) {
    if (have == bytes.size()) bytes.resize(std::min(have + ReadChunk, maxBytes + 1));
    if (have == bytes.size()) break;
    ssize_t got = read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = HostErrorReason(errno);
      close(fd);
      bytes.clear();
      return HostRead::Refused;
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  close(fd);
  bytes.resize(have);
  if (have > maxBytes) {
    bytes.clear();
    return HostRead::TooLarge;
  }
  reason.clear();
  return HostRead::Done;
}

bool HostOutputAllowed(const std::string& hostPath, std::string& reason, bool linkItself) {
  struct stat st;
  int found = linkItself ? lstat(hostPath.c_str(), &st) : stat(hostPath.c_str(), &st);
  bool replacedLink = found == 0 && linkItself && S_ISLNK(st.st_mode);  // as if missing
  if (found == 0 && !replacedLink) {
    reason = TypeReason(st.st_mode);
    return reason.empty();
  }
  if (!replacedLink) {
    reason = HostErrorReason(errno);
    if (errno != ENOENT) return false;
  }
  // A name not there yet (or a dangling link): the folder it would go into must exist.
  size_t slash = hostPath.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
  if (stat(folder.c_str(), &st) != 0) {
    reason = errno == ENOENT ? "no such folder" : HostErrorReason(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    reason = "a part of the path is not a folder";
    return false;
  }
  reason.clear();
  return true;
}

}  // namespace pc
