// Three pictures are kept, all in the rows of the whole picture: the editor's own (the picture
// store and the canvas planes showing part of it), Seen (what this module last left there, so a
// difference is the user's doing), and the room's as of the last change the server ordered. Own
// changes the server has not ordered yet are Pending; a cell covered by one shows that change's
// value, any other cell the room's. Scrolling changes no cell, so it sends nothing.
#include "joint/joint.h"

#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/changes.h"
#include "canvas/cursor.h"
#include "canvas/picture.h"
#include "canvas/undo.h"
#include "joint/protocol.h"
#include "pc/host.h"
#include "ui/graphics.h"
#include "ui/mouse.h"
#include "ui/retrace.h"

namespace joint {

namespace {
enum class Link { Connecting, Joined, Retrying, Refused };

constexpr int OtherMarkXor = 0x0F;  // other members' cursors: a frame XORed onto the cell

// Pending changes holding a cell of the picture, and the newest value among them.
struct Covered {
  uint32_t count = 0;
  Cell newest;
};

struct Asked {
  std::string room, key;  // room "" means alone
} Ask;

struct State {
  bool active = false;
  Link link = Link::Connecting;
  std::string refusal;                  // the server's reason, when refused
  std::string clientId;                 // this run's id, the same for every connection
  uint64_t nextNumber = 1;              // of the next own change
  uint64_t acked = 0;                   // the last own change the server ordered
  uint64_t seq = 0;                     // the room's last change applied here
  uint32_t members = 0;
  bool welcomed = false;                // the room's picture arrived on this connection
  uint32_t roomCols = 0, roomRows = 0;  // of the room's picture
  std::vector<Cell> room;               // the room's picture, row by row
  std::deque<Change> pending;           // own changes not yet ordered, oldest first
  std::unordered_map<uint32_t, Covered> cover;  // by y * ShownCols + x
  PictureRows seen;                     // the picture as this module last left it
  bool sentCursor = false;
  uint32_t cursorX = 0, cursorY = 0;    // the cursor last sent, in picture rows
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> others;  // member -> cursor cell
  std::vector<std::pair<int, int>> marksDrawn;               // cells framed now
};
State S;

std::string NewClientId() {
  std::random_device rd;
  std::string id;
  while (id.size() < ClientIdChars) id += "0123456789abcdef"[rd() & 0xF];
  return id;
}

void TakeSeen() { S.seen = WholePicture(); }

uint32_t Key(uint32_t x, uint32_t y) { return y * ShownCols + x; }

Cell RowCell(const PictureRow& r, uint32_t x, uint32_t y) {
  return {x, y, r.Chars[x], r.Fores[x], r.Backs[x], r.Attrs[x]};
}

// What RowCell reads, written back.
void PutInRow(PictureRow& r, const Cell& c) {
  r.Chars[c.x] = c.ch, r.Fores[c.x] = c.fore, r.Backs[c.x] = c.back, r.Attrs[c.x] = c.attr;
}

const PictureRow& SeenRow(size_t y) { return y < S.seen.size() ? S.seen[y] : BlankRow(); }

void Cover(const Change& c, int by) {
  for (const Cell& cell : c.cells) {
    Covered& k = S.cover[Key(cell.x, cell.y)];
    k.count += by;
    if (by > 0) k.newest = cell;
    if (k.count == 0) S.cover.erase(Key(cell.x, cell.y));
  }
}

bool IsCovered(uint32_t x, uint32_t y) { return S.cover.count(Key(x, y)) != 0; }

Cell RoomCell(uint32_t x, uint32_t y) {
  if (y >= S.roomRows) return {x, y, Space, 0, 0, 0};
  return S.room[static_cast<size_t>(y) * S.roomCols + x];
}

// --- Own changes out ---

void SendChange(const Change& c) {
  if (S.welcomed) pc::NetSend(Encode(c));
}

void SendLocalChanges() {
  const PictureRows& now = WholePicture();
  std::vector<Cell> cells;
  size_t rows = std::max(now.size(), S.seen.size());
  for (size_t y = 0; y < rows; y++) {
    const PictureRow& n = y < now.size() ? now[y] : BlankRow();
    const PictureRow& o = SeenRow(y);
    if (SameRow(n, o)) continue;
    for (uint32_t x = 0; x < ShownCols; x++) {
      Cell c = RowCell(n, x, static_cast<uint32_t>(y));
      if (!(c == RowCell(o, x, static_cast<uint32_t>(y)))) cells.push_back(c);
    }
  }
  if (cells.empty()) return;
  TakeSeen();
  for (size_t at = 0; at < cells.size(); at += MaxCellsPerChange) {
    size_t end = std::min(cells.size(), at + MaxCellsPerChange);
    S.pending.push_back({S.nextNumber++, std::vector<Cell>(cells.begin() + at, cells.begin() + end)});
    Cover(S.pending.back(), 1);
    SendChange(S.pending.back());
  }
}

void SendCursor() {
  uint32_t row = ViewRow + CursorY;
  if (!S.welcomed || (S.sentCursor && CursorX == S.cursorX && row == S.cursorY)) return;
  if (CursorX >= ShownCols || row >= MaxRows) return;
  S.sentCursor = true;
  S.cursorX = CursorX;
  S.cursorY = row;
  pc::NetSend(Encode(Cursor{CursorX, row}));
}

// --- The room's changes in ---

// Cells whose value may have changed, put in place once the messages waiting are applied.
std::vector<std::pair<uint32_t, uint32_t>> ToPaint;
bool WholeAnew = false;  // a picture came whole: every cell is put in place

void MayShow(uint32_t x, uint32_t y) {
  if (x < ShownCols && y < MaxRows && !IsCovered(x, y)) ToPaint.emplace_back(x, y);
}

void DropOrdered(uint64_t upTo) {
  while (!S.pending.empty() && S.pending.front().number <= upTo) {
    Cover(S.pending.front(), -1);
    S.pending.pop_front();
  }
  S.acked = std::max(S.acked, upTo);
}

void OnWelcome(Welcome& w) {
  S.welcomed = true;
  S.link = Link::Joined;
  S.seq = w.seq;
  S.members = w.members;
  S.roomCols = w.cols;
  S.roomRows = w.rows;
  S.room = std::move(w.cells);
  DropOrdered(w.acked);
  WholeAnew = true;
  for (const Change& c : S.pending) SendChange(c);
  S.sentCursor = false;
}

void OnOrdered(const Ordered& o) {
  if (o.seq <= S.seq) return;
  S.seq = o.seq;
  StoreCells(S.room, S.roomCols, S.roomRows, o.cells);
  if (o.clientId == S.clientId) DropOrdered(o.number);
  for (const Cell& c : o.cells) MayShow(c.x, c.y);
}

void OnMessage(Message& m) {
  switch (m.kind) {
    case Kind::Welcome: return OnWelcome(m.welcome);
    case Kind::Ordered:
      if (S.welcomed) OnOrdered(m.ordered);
      return;
    case Kind::OtherCursor:
      if (m.other.gone)
        S.others.erase(m.other.member);
      else
        S.others[m.other.member] = {m.other.x, m.other.y};
      return;
    case Kind::Members: S.members = m.members.count; return;
    default: return;
  }
}

// Reasons after which joining again cannot help.
bool Final(const std::string& reason) {
  return reason == EndWrongKey || reason == EndBadRoomName || reason == EndRoomFull || reason == EndUnparsable ||
         reason == EndTooLarge;
}

void OnEvent(pc::NetEvent& e) {
  switch (e.kind) {
    case pc::NetEventKind::Opened: pc::NetSend(Encode(Join{Ask.key, S.clientId, S.acked})); return;
    case pc::NetEventKind::Message: return EachMessage(e.text, [](Message m) { OnMessage(m); });
    case pc::NetEventKind::Closed:
      S.welcomed = false;
      S.others.clear();
      S.members = 0;
      if (Final(e.text)) {
        S.link = Link::Refused;
        S.refusal = e.text;
        pc::NetLeave();
      } else if (S.link != Link::Refused) {
        S.link = Link::Retrying;
      }
      return;
  }
}

// The picture as the room has it, with this user's pending changes over it.
PictureRows RoomWithPending() {
  PictureRows rows(std::max<size_t>(S.roomRows, ShownRows), BlankRow());
  for (const Cell& c : S.room) {
    PutInRow(rows[c.y], c);
  }
  for (auto& [key, k] : S.cover) {
    const Cell& c = k.newest;
    if (c.y >= rows.size()) rows.resize(c.y + 1, BlankRow());
    PutInRow(rows[c.y], c);
  }
  return rows;
}

void ShowWhole() {
  WholeAnew = false;
  ToPaint.clear();
  PictureRows rows = RoomWithPending();
  bool differs = !SamePicture(rows, WholePicture());
  MouseHide();
  ToggleCursorMark();
  ReplacePicture(std::move(rows), ViewRow);
  RedrawRows(0, ShownRows - 1);
  ToggleCursorMark();
  MouseShow();
  TakeSeen();
  if (differs) NotePictureChanged();
}

void PutCell(const Cell& c) {
  if (c.y >= static_cast<uint32_t>(PictureMaxRows)) return;
  int row = static_cast<int>(c.y) - ViewRow;
  if (row >= 0 && row < ShownRows) {
    CharPlane[c.x][row] = c.ch;
    ForePlane[c.x][row] = c.fore;
    BackPlane[c.x][row] = c.back;
    AttrPlane[c.x][row] = c.attr;
    PaintCell(c.x, row, c.ch, c.fore, c.back);
  } else {
    SetStoredCell(c.x, c.y, c.ch, c.fore, c.back, c.attr);
  }
  if (c.y >= S.seen.size()) S.seen.resize(c.y + 1, BlankRow());
  PutInRow(S.seen[c.y], c);
}

void PaintWaiting() {
  if (WholeAnew) return ShowWhole();
  if (ToPaint.empty()) return;
  MouseHide();
  ToggleCursorMark();
  bool changed = false;
  for (auto [x, y] : ToPaint) {
    Cell c = IsCovered(x, y) ? S.cover[Key(x, y)].newest : RoomCell(x, y);
    if (c == RowCell(SeenRow(y), x, y)) continue;
    PutCell(c);
    changed = true;
  }
  ToPaint.clear();
  ToggleCursorMark();
  MouseShow();
  if (changed) NotePictureChanged();
}

void FrameCell(int x, int y) {
  int colour = GetColor();
  SetWriteMode(XORPut);
  SetColor(OtherMarkXor);
  Rectangle(CellLeft(x), CellTop(y), CellLeft(x) + 7, CellTop(y) + 7);
  SetWriteMode(CopyPut);
  SetColor(colour);
}

void ShowOtherCursors() {
  if (!S.marksDrawn.empty() || S.others.empty()) return;
  MouseHide();
  for (auto& [member, at] : S.others) {
    int x = static_cast<int>(at.first), y = static_cast<int>(at.second) - ViewRow;
    if (x >= ShownCols || y < 0 || y >= ShownRows) continue;
    bool twice = false;
    for (auto& d : S.marksDrawn) twice |= d.first == x && d.second == y;
    if (twice) continue;  // two members on one cell: one frame, as XOR would take it off again
    S.marksDrawn.emplace_back(x, y);
    FrameCell(x, y);
  }
  MouseShow();
}
}  // namespace

void JoinAtStart(const std::string& roomLabel, const std::string& key) { Ask = {roomLabel, key}; }

void JointReset() {
  S.active = false;
  S.link = Link::Connecting;
  S.refusal.clear();
  S.nextNumber = 1;
  S.acked = S.seq = 0;
  S.members = 0;
  S.welcomed = false;
  S.room.clear();
  S.roomCols = S.roomRows = 0;
  S.pending.clear();
  S.cover.clear();
  S.seen.clear();
  WholeAnew = false;
  S.sentCursor = false;
  S.others.clear();
  S.marksDrawn.clear();
  ToPaint.clear();
}

void JointBegin() {
  if (Ask.room.empty()) return;
  S.active = true;
  S.clientId = NewClientId();
  TakeSeen();
  // Another user's later change in a cell is never undone.
  UndoKeepsOthersCells = true;
}

bool JointActive() { return S.active; }

void HideOtherCursors() {
  if (S.marksDrawn.empty()) return;
  MouseHide();
  for (auto [x, y] : S.marksDrawn) FrameCell(x, y);
  MouseShow();
  S.marksDrawn.clear();
}

void JointSync() {
  if (!S.active) return;
  HideOtherCursors();
  SendLocalChanges();
  pc::NetEvent e;
  while (pc::TakeNetEvent(e)) OnEvent(e);
  PaintWaiting();
  SendCursor();
  ShowOtherCursors();
}

void JointFinish() {
  if (!S.active) return;
  constexpr int FinishRetraces = 3 * 70;
  JointSync();
  for (int i = 0; i < FinishRetraces && (!S.pending.empty() || !S.welcomed) && S.link != Link::Refused; i++) {
    WaitRetrace();
    JointSync();
  }
  HideOtherCursors();
  pc::NetLeave();
}

bool JointNewsWaiting() { return S.active && pc::NetEventWaiting(); }
size_t JointPendingChanges() { return S.pending.size(); }
uint32_t JointMembers() { return S.welcomed ? S.members : 0; }
uint64_t JointSeq() { return S.seq; }

std::string JointTitle() {
  if (!S.active) return "";
  std::string t = " \u2013 Raum " + Ask.room + ": ";
  switch (S.link) {
    case Link::Connecting: return t + "Verbindung wird aufgebaut";
    case Link::Joined: return t + "verbunden, " + std::to_string(S.members) + " im Raum";
    case Link::Retrying: return t + "Verbindung unterbrochen, neuer Versuch l\u00e4uft";
    case Link::Refused: break;
  }
  std::string why = S.refusal == EndWrongKey      ? "falscher Schl\u00fcssel"
                    : S.refusal == EndBadRoomName ? "ung\u00fcltiger Raumname"
                    : S.refusal == EndRoomFull    ? "Raum ist voll"
                                                  : S.refusal;
  return t + "abgewiesen (" + why + "), allein";
}

}  // namespace joint
