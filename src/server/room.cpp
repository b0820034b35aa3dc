// A room's picture and order in memory, and its three files. The picture is saved as a Welcome
// message of the room's own (so one reader serves both), the log as the Ordered messages one a
// line; a line the log ends in without its newline was never acknowledged and is cut off.
#include "server/room.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/dos.h"
#include "pc/safe_save.h"
#include "pc/host_file.h"

namespace server {

namespace {
constexpr const char* PictureHeader = "ansimal-room 1";
constexpr int KeyIterations = 20000;       // PBKDF2 rounds: a few milliseconds a join
constexpr size_t SaltBytes = 16, HashBytes = 32;
constexpr size_t MaxRoomFile = 64 << 20;   // a picture or log larger than this is not read

std::string ToHex(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; i++) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 0xF];
  }
  return s;
}

std::string HashKey(const std::string& key, const std::string& salt) {
  unsigned char out[HashBytes];
  PKCS5_PBKDF2_HMAC(key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                    static_cast<int>(salt.size()), KeyIterations, EVP_sha256(), HashBytes, out);
  return ToHex(out, HashBytes);
}

std::string Path(const Room& room, const char* file) { return room.folder + "/" + file; }

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool ReadFile(const std::string& path, std::string& bytes, std::string& reason) {
  return pc::ReadHostFile(path, MaxRoomFile, bytes, reason) == pc::HostRead::Done;
}

bool SaveFile(const std::string& path, const std::string& bytes, std::string& reason) {
  int e = pc::HostSaveFile(path, bytes);
  if (e != pc::DosOk) reason = path + ": " + pc::SaveErrorReason(e);
  return e == pc::DosOk;
}

void Remember(Room& room, const std::string& id, uint64_t number) {
  room.acked[id] = number;
  // Editors that came once long ago go first; one that comes back after is treated as new.
  while (room.acked.size() > MaxEditorsRemembered) room.acked.erase(room.acked.begin());
}

bool LoadPicture(Room& room, std::string& reason) {
  std::string bytes;
  if (!ReadFile(Path(room, "picture"), bytes, reason)) return false;
  size_t first = bytes.find('\n'), second = bytes.find('\n', first + 1);
  if (bytes.compare(0, first, PictureHeader) != 0 || second == std::string::npos) {
    reason = "the room's picture is damaged";
    return false;
  }
  joint::Message m = joint::Parse(std::string_view(bytes).substr(first + 1, second - first - 1));
  if (m.kind != joint::Kind::Welcome || m.welcome.cols != RoomCols) {
    reason = "the room's picture is damaged";
    return false;
  }
  room.cols = m.welcome.cols;
  room.rows = m.welcome.rows;
  room.cells = std::move(m.welcome.cells);
  room.seq = room.savedSeq = m.welcome.seq;
  for (size_t at = second + 1; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) break;
    std::string line = bytes.substr(at, end - at);
    size_t space = line.find(' ');
    if (space != std::string::npos) room.acked[line.substr(0, space)] = std::strtoull(line.c_str() + space + 1, nullptr, 10);
    at = end + 1;
  }
  return true;
}

// Replays the log's whole lines after the saved picture; the rest of the file is cut off.
bool ReplayLog(Room& room, std::string& reason) {
  std::string bytes;
  if (!ReadFile(Path(room, "log"), bytes, reason)) return false;
  size_t kept = 0;
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) break;
    joint::Message m = joint::Parse(std::string_view(bytes).substr(at, end - at));
    if (m.kind != joint::Kind::Ordered) break;
    const joint::Ordered& o = m.ordered;
    if (o.seq > room.seq) {
      if (o.seq != room.seq + 1) break;
      joint::StoreCells(room.cells, room.cols, room.rows, o.cells);
      room.seq = o.seq;
      Remember(room, o.clientId, o.number);
    }
    kept = at = end + 1;
  }
  if (kept < bytes.size() && truncate(Path(room, "log").c_str(), static_cast<off_t>(kept)) != 0) {
    reason = Errno("cutting the log's unfinished end");
    return false;
  }
  return true;
}

bool OpenLog(Room& room, std::string& reason) {
  room.logFd = open(Path(room, "log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (room.logFd < 0) reason = Errno("opening the log");
  return room.logFd >= 0;
}

// The folder's entries themselves are on disk before the room counts as made.
bool SyncFolder(const std::string& folder, std::string& reason) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool ok = fd >= 0 && fsync(fd) == 0;
  if (!ok) reason = Errno("flushing the room's folder");
  if (fd >= 0) close(fd);
  return ok;
}

std::string PictureBytes(const Room& room) {
  joint::Welcome w{room.seq, 0, 0, room.cols, room.rows, room.cells};
  std::string bytes = std::string(PictureHeader) + "\n" + joint::Encode(w) + "\n";
  for (const auto& [id, number] : room.acked) bytes += id + " " + std::to_string(number) + "\n";
  return bytes;
}

bool CreateRoom(const std::string& dir, Room& room, const std::string& key, std::string& reason) {
  if (mkdir(room.folder.c_str(), 0700) != 0) {
    reason = Errno("making the room's folder");
    return false;
  }
  unsigned char salt[SaltBytes];
  if (RAND_bytes(salt, SaltBytes) != 1) {
    reason = "no random numbers for the key's salt";
    return false;
  }
  room.salt = ToHex(salt, SaltBytes);
  room.keyHash = HashKey(key, room.salt);
  room.cells.clear();
  room.rows = 0;
  joint::GrowPicture(room.cells, room.cols, room.rows, RoomRows);
  // The key last: a folder without it is a room whose making did not finish, made anew.
  return SaveFile(Path(room, "picture"), PictureBytes(room), reason) && OpenLog(room, reason) &&
         SaveFile(Path(room, "key"), room.salt + " " + room.keyHash + "\n", reason) &&
         SyncFolder(room.folder, reason) && SyncFolder(dir, reason);
}

bool LoadKey(Room& room, std::string& reason) {
  std::string bytes;
  if (!ReadFile(Path(room, "key"), bytes, reason)) return false;
  size_t space = bytes.find(' ');
  if (space == std::string::npos || bytes.size() < space + 2) {
    reason = "the room's key file is damaged";
    return false;
  }
  room.salt = bytes.substr(0, space);
  room.keyHash = bytes.substr(space + 1, bytes.find('\n') - space - 1);
  return true;
}

// A room left half made (no key file): its other files go, so it is made again.
void RemoveUnfinished(const Room& room) {
  for (const char* f : {"picture", "log"}) unlink(Path(room, f).c_str());
  rmdir(room.folder.c_str());
}
}  // namespace

bool KeyMatches(const Room& room, const std::string& key) {
  std::string hash = HashKey(key, room.salt);
  return hash.size() == room.keyHash.size() && CRYPTO_memcmp(hash.data(), room.keyHash.data(), hash.size()) == 0;
}

OpenResult OpenRoom(const std::string& dir, const std::string& name, const std::string& key, Room& room,
                    std::string& reason) {
  room = Room{};
  room.name = name;
  room.folder = dir + "/" + name;
  struct stat st;
  if (stat(room.folder.c_str(), &st) == 0 && access((room.folder + "/key").c_str(), F_OK) != 0) RemoveUnfinished(room);
  if (stat(room.folder.c_str(), &st) != 0) {
    if (errno != ENOENT) return reason = Errno("looking at the room's folder"), OpenResult::Failed;
    return CreateRoom(dir, room, key, reason) ? OpenResult::Created : OpenResult::Failed;
  }
  if (!LoadKey(room, reason)) return OpenResult::Failed;
  if (!KeyMatches(room, key)) return OpenResult::WrongKey;
  if (!LoadPicture(room, reason) || !ReplayLog(room, reason) || !OpenLog(room, reason)) return OpenResult::Failed;
  return OpenResult::Opened;
}

bool ApplyChange(Room& room, const std::string& clientId, const joint::Change& change, std::string& record) {
  auto it = room.acked.find(clientId);
  if (it != room.acked.end() && change.number <= it->second) return false;
  joint::StoreCells(room.cells, room.cols, room.rows, change.cells);
  room.seq++;
  Remember(room, clientId, change.number);
  record = joint::Encode(joint::Ordered{room.seq, clientId, change.number, change.cells});
  (room.unwritten += record) += '\n';
  return true;
}

bool FlushLog(Room& room, std::string& reason) {
  const char* p = room.unwritten.data();
  size_t left = room.unwritten.size();
  while (left > 0) {
    ssize_t n = write(room.logFd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return reason = Errno("writing the log"), false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  room.unwritten.clear();
  if (fdatasync(room.logFd) != 0) return reason = Errno("flushing the log"), false;
  return true;
}

bool SaveRoom(Room& room, std::string& reason) {
  if (room.seq == room.savedSeq) return true;
  if (!SaveFile(Path(room, "picture"), PictureBytes(room), reason)) return false;
  room.savedSeq = room.seq;
  // Every record of the log is in the saved picture now; a crash before this cut only replays
  // records the picture already holds, which the replay passes over.
  if (room.unwritten.empty() && ftruncate(room.logFd, 0) != 0) return reason = Errno("emptying the log"), false;
  return true;
}

void CloseRoom(Room& room) {
  if (room.logFd >= 0) close(room.logFd);
  room.logFd = -1;
}

joint::Welcome WelcomeOf(const Room& room, const std::string& clientId, uint32_t members) {
  auto it = room.acked.find(clientId);
  uint64_t acked = it == room.acked.end() ? 0 : it->second;
  return {room.seq, acked, members, room.cols, room.rows, room.cells};
}

}  // namespace server
