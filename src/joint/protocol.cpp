// Writing and reading the messages. A reader walks the text with one cursor; every number is
// checked against its bound, and a message is accepted only when the text ends right after it.
#include "joint/protocol.h"

#include <charconv>

namespace joint {

namespace {
constexpr uint32_t MaxColour = 7;
constexpr size_t MaxRoomName = 64;
constexpr size_t WelcomeCellDigits = 6;  // char 2, fore 1, back 1, attr 2
// Lower case only, to match HexValue, which refuses A to F.
constexpr const char* HexDigits = "0123456789abcdef";

// The words naming the messages.
constexpr std::string_view WJoin = "join", WChange = "change", WCursor = "cursor", WWelcome = "welcome",
                           WOrdered = "ordered", WOther = "other", WGone = "gone", WMembers = "members";

// The space goes before the number, so a message built from these calls never ends in one;
// Reader::End would refuse a trailing space. The largest uint64_t has 20 digits, so the buffer
// always suffices and the result needs no error check.
void Number(std::string& out, uint64_t n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out += ' ';
  out.append(buf, r.ptr);
}

// Writes the count first, then six numbers a cell in the order ReadCell takes them. The caller
// keeps the list between 1 and MaxCellsPerChange cells, because ReadCells refuses any other count.
void Cells(std::string& out, const std::vector<Cell>& cells) {
  Number(out, cells.size());
  for (const Cell& c : cells) {
    Number(out, c.x);
    Number(out, c.y);
    Number(out, c.ch);
    Number(out, c.fore);
    Number(out, c.back);
    Number(out, c.attr);
  }
}

// Highest digit first: 0xB2 with two digits shifts by 4 for 'b', then by 0 for '2'. Bits above the
// given digits are dropped.
void Hex(std::string& out, unsigned v, int digits) {
  for (int i = digits - 1; i >= 0; i--) out += HexDigits[(v >> (4 * i)) & 0xF];
}

// A cursor over the text: each read takes one space and a token after it.
struct Reader {
  // What is still unread: empty at the end, otherwise starting with the space before the next
  // token.
  std::string_view rest;
  // Once false it stays false, and later reads yield nothing or 0, so a caller may read several
  // fields in a row and check once.
  bool ok = true;

  // The result is a view into the message text and lasts only as long as that does. Two spaces in
  // a row make an empty token, which fails.
  std::string_view Token() {
    if (!ok || rest.empty() || rest[0] != ' ') {
      ok = false;
      return {};
    }
    rest.remove_prefix(1);
    size_t end = rest.find(' ');
    std::string_view t = rest.substr(0, end);
    rest.remove_prefix(t.size());
    if (t.empty()) ok = false;
    return t;
  }
  // Each number has one accepted spelling: "0" passes, "07" does not. from_chars stops at the
  // first non-digit, so "12a" is caught by comparing the end pointer, and a value too large for 64
  // bits by the error code.
  uint64_t Num(uint64_t max) {
    std::string_view t = Token();
    uint64_t v = 0;
    if (!ok) return 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || v > max || (t.size() > 1 && t[0] == '0')) ok = false;
    return ok ? v : 0;
  }
  bool End() const { return ok && rest.empty(); }
};

// The bounds are checked before the casts, so no value is cut short by the narrower types.
bool ReadCell(Reader& r, Cell& c) {
  c.x = static_cast<uint32_t>(r.Num(MaxCols - 1));
  c.y = static_cast<uint32_t>(r.Num(MaxRows - 1));
  c.ch = static_cast<uint8_t>(r.Num(255));
  c.fore = static_cast<uint8_t>(r.Num(MaxColour));
  c.back = static_cast<uint8_t>(r.Num(MaxColour));
  c.attr = static_cast<uint8_t>(r.Num(255));
  return r.ok;
}

bool ReadCells(Reader& r, std::vector<Cell>& cells) {
  size_t n = r.Num(MaxCellsPerChange);
  // Checked before the resize, so a huge count in a short message cannot claim memory. A change
  // without cells is refused too.
  if (!r.ok || n == 0) return false;
  cells.resize(n);
  for (Cell& c : cells)
    if (!ReadCell(r, c)) return false;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Needs cols and rows above 0, which Parse checks first. With 80 columns, digits "b27000" at index
// 85 become character 0xB2, fore 7, back 0, attr 0 at column 5, row 1.
bool ReadWelcomeCells(std::string_view hex, Welcome& w) {
  size_t n = static_cast<size_t>(w.cols) * w.rows;
  if (hex.size() != n * WelcomeCellDigits) return false;
  w.cells.resize(n);
  for (size_t i = 0; i < n; i++) {
    int d[WelcomeCellDigits];
    for (size_t k = 0; k < WelcomeCellDigits; k++)
      if ((d[k] = HexValue(hex[i * WelcomeCellDigits + k])) < 0) return false;
    // One hex digit reaches 15, but colours end at 7.
    if (d[2] > static_cast<int>(MaxColour) || d[3] > static_cast<int>(MaxColour)) return false;
    w.cells[i] = {static_cast<uint32_t>(i % w.cols), static_cast<uint32_t>(i / w.cols),
                  static_cast<uint8_t>(d[0] << 4 | d[1]), static_cast<uint8_t>(d[2]),
                  static_cast<uint8_t>(d[3]), static_cast<uint8_t>(d[4] << 4 | d[5])};
  }
  return true;
}

// True for an empty text as well; ValidClientId checks the length itself.
bool IsHex(std::string_view s) {
  for (char c : s)
    if (HexValue(c) < 0) return false;
  return true;
}
}  // namespace

// Expects cells to hold exactly cols x rows entries, and never shrinks them. As rows lie one after
// another, new ones go at the end and old cells keep their index: 80 columns growing from 30 to 32
// rows adds indices 2400 to 2559.
void GrowPicture(std::vector<Cell>& cells, uint32_t cols, uint32_t& rows, uint32_t to) {
  if (to <= rows) return;
  size_t old = static_cast<size_t>(cols) * rows;
  cells.resize(static_cast<size_t>(cols) * to);
  for (size_t i = old; i < cells.size(); i++) cells[i] = {static_cast<uint32_t>(i % cols), static_cast<uint32_t>(i / cols)};
  rows = to;
}

void StoreCells(std::vector<Cell>& cells, uint32_t cols, uint32_t& rows, const std::vector<Cell>& change) {
  for (const Cell& c : change) {
    // Without this, column 80 of an 80-column picture would overwrite the first cell of the next
    // row.
    if (c.x >= cols) continue;
    GrowPicture(cells, cols, rows, c.y + 1);
    // When a change names the same cell twice, the later one stays.
    cells[static_cast<size_t>(c.y) * cols + c.x] = c;
  }
}

bool ValidKey(std::string_view key) {
  if (key.empty() || key.size() > MaxKeyBytes) return false;
  // A space would split the key into two tokens of the join message. Bytes above 127 fail whether
  // char is signed (below ' ') or unsigned (above '~').
  for (char c : key)
    if (c <= ' ' || c > '~') return false;
  return true;
}

bool ValidClientId(std::string_view id) { return id.size() == ClientIdChars && IsHex(id); }

bool ValidRoomName(std::string_view name) {
  // Refusing a leading dot also keeps out "." and "..", which as folders mean something else.
  if (name.empty() || name.size() > MaxRoomName || name[0] == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string Encode(const Join& m) {
  std::string out(WJoin);
  out += ' ' + m.key + ' ' + m.clientId;
  Number(out, m.lastAcked);
  return out;
}

std::string Encode(const Change& m) {
  std::string out(WChange);
  Number(out, m.number);
  Cells(out, m.cells);
  return out;
}

std::string Encode(const Cursor& m) {
  std::string out(WCursor);
  Number(out, m.x);
  Number(out, m.y);
  return out;
}

// Cells go out without their positions, which ReadWelcomeCells works out from the order alone, so
// the list must be complete and row by row.
std::string Encode(const Welcome& m) {
  std::string out(WWelcome);
  Number(out, m.seq);
  Number(out, m.acked);
  Number(out, m.members);
  Number(out, m.cols);
  Number(out, m.rows);
  out += ' ';
  out.reserve(out.size() + m.cells.size() * WelcomeCellDigits);
  for (const Cell& c : m.cells) {
    Hex(out, c.ch, 2);
    Hex(out, c.fore, 1);
    Hex(out, c.back, 1);
    Hex(out, c.attr, 2);
  }
  return out;
}

std::string Encode(const Ordered& m) {
  std::string out(WOrdered);
  Number(out, m.seq);
  out += ' ' + m.clientId;
  Number(out, m.number);
  Cells(out, m.cells);
  return out;
}

// Two words share this struct: a member who left is sent without a position, and Parse reads none
// for it.
std::string Encode(const OtherCursor& m) {
  std::string out(m.gone ? WGone : WOther);
  Number(out, m.member);
  if (!m.gone) {
    Number(out, m.x);
    Number(out, m.y);
  }
  return out;
}

std::string Encode(const Members& m) {
  std::string out(WMembers);
  Number(out, m.count);
  return out;
}

// Each branch sets a tentative kind, which counts only if the reader reaches the end without a
// failure. On Kind::Bad some fields may already be filled, so look at the kind first.
Message Parse(std::string_view text) {
  Message m;
  // The largest picture, 80 x 9999 cells at 6 digits, takes about 4.8 million bytes and fits.
  if (text.size() > MaxWelcomeBytes) return m;
  size_t space = text.find(' ');
  std::string_view word = text.substr(0, space);
  Reader r{text.substr(word.size())};
  Kind kind = Kind::Bad;
  if (word == WJoin) {
    m.join.key = r.Token();
    m.join.clientId = r.Token();
    m.join.lastAcked = r.Num(UINT64_MAX);
    if (r.ok && ValidKey(m.join.key) && ValidClientId(m.join.clientId)) kind = Kind::Join;
  } else if (word == WChange) {
    m.change.number = r.Num(UINT64_MAX);
    // Change numbers start at 1, and 0 is also what a failed Num returns.
    if (ReadCells(r, m.change.cells) && m.change.number > 0) kind = Kind::Change;
  } else if (word == WCursor) {
    m.cursor.x = static_cast<uint32_t>(r.Num(MaxCols - 1));
    m.cursor.y = static_cast<uint32_t>(r.Num(MaxRows - 1));
    // Set without looking at the reader, because the End check at the bottom refuses a bad number.
    kind = Kind::Cursor;
  } else if (word == WWelcome) {
    Welcome& w = m.welcome;
    w.seq = r.Num(UINT64_MAX);
    w.acked = r.Num(UINT64_MAX);
    w.members = static_cast<uint32_t>(r.Num(UINT32_MAX));
    w.cols = static_cast<uint32_t>(r.Num(MaxCols));
    w.rows = static_cast<uint32_t>(r.Num(MaxRows));
    std::string_view hex = r.Token();
    // The sizes must be above 0 before the cells are read, since positions come from dividing by
    // cols.
    if (r.End() && w.cols > 0 && w.rows > 0 && ReadWelcomeCells(hex, w)) return m.kind = Kind::Welcome, m;
    return m;
  } else if (word == WOrdered) {
    Ordered& o = m.ordered;
    o.seq = r.Num(UINT64_MAX);
    o.clientId = r.Token();
    o.number = r.Num(UINT64_MAX);
    if (ReadCells(r, o.cells) && ValidClientId(o.clientId) && o.seq > 0) kind = Kind::Ordered;
  } else if (word == WOther || word == WGone) {
    m.other.member = static_cast<uint32_t>(r.Num(UINT32_MAX));
    m.other.gone = word == WGone;
    if (!m.other.gone) {
      m.other.x = static_cast<uint32_t>(r.Num(MaxCols - 1));
      m.other.y = static_cast<uint32_t>(r.Num(MaxRows - 1));
    }
    kind = Kind::OtherCursor;
  } else if (word == WMembers) {
    m.members.count = static_cast<uint32_t>(r.Num(UINT32_MAX));
    kind = Kind::Members;
  }
  if (r.End()) m.kind = kind;
  return m;
}

}  // namespace joint
