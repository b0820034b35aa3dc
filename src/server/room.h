// One room of ansimal-server without its connections: the picture, the order of its changes,
// the key, and what lies on disk in the room's folder: "key" (a salted hash, never the key
// itself), "picture" (the cells at some change, saved safely) and "log" (every change after
// that one, flushed before it is acknowledged). Opening a room replays the log over the picture.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "joint/protocol.h"

namespace server {

constexpr uint32_t RoomCols = 80;
constexpr uint32_t RoomRows = 30;                // a new room's picture; changes may grow it
constexpr uint64_t ChangesPerSnapshot = 2000;    // the log is folded into the picture this often
constexpr size_t MaxEditorsRemembered = 4096;    // editors whose last change a room remembers

struct Room {
  std::string name;
  std::string folder;                   // host path of the room's folder
  uint32_t cols = RoomCols, rows = RoomRows;
  std::vector<joint::Cell> cells;       // cols x rows, row by row
  uint64_t seq = 0;                     // the last change applied
  uint64_t savedSeq = 0;                // the last change in the saved picture
  std::map<std::string, uint64_t> acked;  // editor id -> its last change applied
  std::string salt, keyHash;            // hex; the key's PBKDF2 hash with the salt
  int logFd = -1;                       // the log, open for appending
  std::string unwritten;                // log records not yet written and flushed
};

enum class OpenResult { Opened, Created, WrongKey, Failed };

// Opens the room NAME in DIR, making it (with KEY as its key) when it does not exist; the key is
// compared in constant time. Failed comes with a reason.
OpenResult OpenRoom(const std::string& dir, const std::string& name, const std::string& key, Room& room,
                    std::string& reason);
bool KeyMatches(const Room& room, const std::string& key);

// Applies a change in the room's order (room.seq is then its number): the record to send to
// every editor, as the log holds it, or false when the editor's change was applied before (a
// resend after a lost acknowledgement).
bool ApplyChange(Room& room, const std::string& clientId, const joint::Change& change, std::string& record);
// Writes and flushes the records applied since the last call; false with a reason when the disk
// refuses (nothing may then be acknowledged).
bool FlushLog(Room& room, std::string& reason);
// Saves the picture and empties the log, when changes came since the last save.
bool SaveRoom(Room& room, std::string& reason);
void CloseRoom(Room& room);

joint::Welcome WelcomeOf(const Room& room, const std::string& clientId, uint32_t members);

}  // namespace server
