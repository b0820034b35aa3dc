// The messages of a shared picture, between the editors and ansimal-server: one text line each
// (WebSocket text frames), a word naming it, then numbers separated by single spaces. A change is
// the cells it touched, each with the values it holds afterwards, so that applying changes in the
// server's order gives every editor the same picture. Plain C++: the server, the editors and the
// load tool share it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace joint {

// A cell as a change leaves it. The row may be far below the shown rows (tall pictures).
struct Cell {
  uint32_t x = 0, y = 0;      // column and row
  uint8_t ch = 0x20;          // code page 437
  uint8_t fore = 0, back = 0; // colour numbers 0..7
  uint8_t attr = 0;           // attribute bits (bold, blink, ...), 0 for none
  bool operator==(const Cell&) const = default;
};

// Bounds every side checks, so a message of either side fits the other's limits.
constexpr size_t MaxMessageBytes = 256 * 1024;  // a change of a whole 80 x 30 picture is ~50 KB
constexpr size_t MaxWelcomeBytes = 8 << 20;     // the whole picture, 6 hex digits a cell
constexpr size_t MaxCellsPerChange = 6000;      // senders split larger changes
constexpr uint32_t MaxCols = 80;                // columns 0..79
constexpr uint32_t MaxRows = 9999;              // rows 0..9998, as the editor holds them
constexpr size_t MaxKeyBytes = 200;             // a room's key
constexpr size_t ClientIdChars = 16;            // hex digits of an editor's id

// Reasons the server closes a connection with after which joining again cannot help; the
// editor tells its user the first three.
constexpr const char* EndWrongKey = "wrong key";
constexpr const char* EndBadRoomName = "bad room name";
constexpr const char* EndRoomFull = "the room is full";
constexpr const char* EndUnparsable = "unparsable message";
constexpr const char* EndTooLarge = "message too large";

// Client to server.
struct Join {
  std::string key;       // the room's shared secret; printable ASCII without spaces
  std::string clientId;  // ClientIdChars hex digits, the same for every connection of one editor
  uint64_t lastAcked = 0;  // the highest change number of this editor the server acknowledged
};
struct Change {
  uint64_t number = 0;      // this editor's own count, from 1, one up per change
  std::vector<Cell> cells;  // at most MaxCellsPerChange
};
struct Cursor {
  uint32_t x = 0, y = 0;
};

// Server to client.
struct Welcome {
  uint64_t seq = 0;         // the last change of the room in this picture
  uint64_t acked = 0;       // this editor's last change the room holds (Join::lastAcked or more)
  uint32_t members = 0;     // editors in the room, this one included
  uint32_t cols = 0, rows = 0;  // the picture's size
  std::vector<Cell> cells;  // cols x rows, row by row
};
struct Ordered {
  uint64_t seq = 0;         // the room's order, from 1 without gaps
  std::string clientId;     // whose change it is
  uint64_t number = 0;      // that editor's Change::number
  std::vector<Cell> cells;
};
struct OtherCursor {
  uint32_t member = 0;  // a number the server gives each connection of the room
  uint32_t x = 0, y = 0;
  bool gone = false;    // the member left: its mark goes
};
struct Members {
  uint32_t count = 0;
};

enum class Kind { Bad, Join, Change, Cursor, Welcome, Ordered, OtherCursor, Members };

// One parsed message: only the field of its kind is filled.
struct Message {
  Kind kind = Kind::Bad;
  Join join;
  Change change;
  Cursor cursor;
  Welcome welcome;
  Ordered ordered;
  OtherCursor other;
  Members members;
};

std::string Encode(const Join& m);
std::string Encode(const Change& m);
std::string Encode(const Cursor& m);
std::string Encode(const Welcome& m);
std::string Encode(const Ordered& m);
std::string Encode(const OtherCursor& m);
std::string Encode(const Members& m);

// Kind::Bad for anything that is not one whole well-formed message within the bounds.
Message Parse(std::string_view text);
// The server may send several messages in one frame, a line each: calls fn with each.
template <typename Fn>
void EachMessage(std::string_view frame, Fn&& fn) {
  while (!frame.empty()) {
    size_t end = frame.find('\n');
    fn(Parse(frame.substr(0, end)));
    if (end == std::string_view::npos) break;
    frame.remove_prefix(end + 1);
  }
}

// A picture as a Welcome carries it: cols x rows cells, row by row. Grows it to `to` rows of
// blank cells (nothing when it has them already).
void GrowPicture(std::vector<Cell>& cells, uint32_t cols, uint32_t& rows, uint32_t to);
// Puts a change's cells into such a picture, growing it down to the lowest of them; a cell
// beyond its columns is passed over.
void StoreCells(std::vector<Cell>& cells, uint32_t cols, uint32_t& rows, const std::vector<Cell>& change);

bool ValidKey(std::string_view key);
bool ValidClientId(std::string_view id);
// A room's name in a URL path and a folder: 1..64 of A-Z a-z 0-9 . _ -, not starting with '.'.
bool ValidRoomName(std::string_view name);

}  // namespace joint
