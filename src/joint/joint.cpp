// Three pictures are kept: the planes (what the screen shows), Seen (what this module last left
// in the planes, so a difference is the user's doing), and the room's as of the last change the
// server ordered. Own changes the server has not ordered yet are Pending; a cell covered by one
// shows that change's value, any other cell the room's.
#include "joint/joint.h"

#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/changes.h"
#include "canvas/cursor.h"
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

struct Plane4 {
  uint8_t ch[CanvasCols][CanvasRows], fore[CanvasCols][CanvasRows], back[CanvasCols][CanvasRows],
      attr[CanvasCols][CanvasRows];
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
  uint32_t cover[ShownCols][ShownRows]; // pending changes holding each cell
  Cell newest[ShownCols][ShownRows];    // the newest pending value of a covered cell
  Plane4 seen;                          // the planes as this module last left them
  bool sentCursor = false;
  uint16_t cursorX = 0, cursorY = 0;    // the cursor last sent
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

void TakeSeen() {
  std::memcpy(S.seen.ch, CharPlane, sizeof CharPlane);
  std::memcpy(S.seen.fore, ForePlane, sizeof ForePlane);
  std::memcpy(S.seen.back, BackPlane, sizeof BackPlane);
  std::memcpy(S.seen.attr, AttrPlane, sizeof AttrPlane);
}

Cell PlaneCell(int x, int y) {
  return {static_cast<uint32_t>(x), static_cast<uint32_t>(y), CharPlane[x][y], ForePlane[x][y], BackPlane[x][y],
          AttrPlane[x][y]};
}

bool SeenDiffers(int x, int y) {
  return S.seen.ch[x][y] != CharPlane[x][y] || S.seen.fore[x][y] != ForePlane[x][y] ||
         S.seen.back[x][y] != BackPlane[x][y] || S.seen.attr[x][y] != AttrPlane[x][y];
}

void Cover(const Change& c, int by) {
  for (const Cell& cell : c.cells) {
    S.cover[cell.x][cell.y] += by;
    if (by > 0) S.newest[cell.x][cell.y] = cell;
  }
}

Cell RoomCell(uint32_t x, uint32_t y) {
  if (y >= S.roomRows) return {x, y, Space, 0, 0, 0};
  return S.room[static_cast<size_t>(y) * S.roomCols + x];
}

void StoreInRoom(const std::vector<Cell>& cells) {
  for (const Cell& c : cells) {
    if (c.x >= S.roomCols) continue;
    if (c.y >= S.roomRows) {
      S.room.resize(static_cast<size_t>(S.roomCols) * (c.y + 1));
      for (size_t i = static_cast<size_t>(S.roomCols) * S.roomRows; i < S.room.size(); i++)
        S.room[i] = {static_cast<uint32_t>(i % S.roomCols), static_cast<uint32_t>(i / S.roomCols), Space, 0, 0, 0};
      S.roomRows = c.y + 1;
    }
    S.room[static_cast<size_t>(c.y) * S.roomCols + c.x] = c;
  }
}

// --- Own changes out ---

void SendChange(const Change& c) {
  if (S.welcomed) pc::NetSend(Encode(c));
}

void SendLocalChanges() {
  std::vector<Cell> cells;
  for (int y = 0; y < ShownRows; y++)
    for (int x = 0; x < ShownCols; x++)
      if (SeenDiffers(x, y)) cells.push_back(PlaneCell(x, y));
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
  if (!S.welcomed || (S.sentCursor && CursorX == S.cursorX && CursorY == S.cursorY)) return;
  if (CursorX >= ShownCols || CursorY >= ShownRows) return;
  S.sentCursor = true;
  S.cursorX = CursorX;
  S.cursorY = CursorY;
  pc::NetSend(Encode(Cursor{CursorX, CursorY}));
}

// --- The room's changes in ---

// Cells whose shown value may have changed, painted once the messages waiting are applied.
std::vector<std::pair<int, int>> ToPaint;

void MayShow(uint32_t x, uint32_t y) {
  if (x < ShownCols && y < ShownRows && S.cover[x][y] == 0) ToPaint.emplace_back(x, y);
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
  for (int y = 0; y < ShownRows; y++)
    for (int x = 0; x < ShownCols; x++) MayShow(x, y);
  for (const Change& c : S.pending) SendChange(c);
  S.sentCursor = false;
}

void OnOrdered(const Ordered& o) {
  if (o.seq <= S.seq) return;
  S.seq = o.seq;
  StoreInRoom(o.cells);
  if (o.clientId == S.clientId) DropOrdered(o.number);
  for (const Cell& c : o.cells) MayShow(c.x, c.y);
}

void OnMessage(const std::string& text) {
  Message m = Parse(text);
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
  return reason == "wrong key" || reason == "bad room name" || reason == "the room is full" ||
         reason == "unparsable message" || reason == "message too large";
}

void OnEvent(pc::NetEvent& e) {
  switch (e.kind) {
    case pc::NetEventKind::Opened: pc::NetSend(Encode(Join{Ask.key, S.clientId, S.acked})); return;
    case pc::NetEventKind::Message: return OnMessage(e.text);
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

void PaintWaiting() {
  if (ToPaint.empty()) return;
  MouseHide();
  ToggleCursorMark();
  bool changed = false;
  for (auto [x, y] : ToPaint) {
    Cell c = S.cover[x][y] ? S.newest[x][y] : RoomCell(x, y);
    if (c == PlaneCell(x, y)) continue;
    CharPlane[x][y] = S.seen.ch[x][y] = c.ch;
    ForePlane[x][y] = S.seen.fore[x][y] = c.fore;
    BackPlane[x][y] = S.seen.back[x][y] = c.back;
    AttrPlane[x][y] = S.seen.attr[x][y] = c.attr;
    PaintCell(x, y, c.ch, c.fore, c.back);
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
    if (at.first >= ShownCols || at.second >= ShownRows) continue;
    bool twice = false;
    for (auto& d : S.marksDrawn) twice |= d.first == static_cast<int>(at.first) && d.second == static_cast<int>(at.second);
    if (twice) continue;  // two members on one cell: one frame, as XOR would take it off again
    S.marksDrawn.emplace_back(at.first, at.second);
    FrameCell(at.first, at.second);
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
  std::memset(S.cover, 0, sizeof S.cover);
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
  std::string why = S.refusal == "wrong key"       ? "falscher Schl\u00fcssel"
                    : S.refusal == "bad room name" ? "ung\u00fcltiger Raumname"
                    : S.refusal == "the room is full" ? "Raum ist voll"
                                                     : S.refusal;
  return t + "abgewiesen (" + why + "), allein";
}

}  // namespace joint
