// Editors drawing in one room: a real ansimal-server on the loopback address and real editors,
// each the whole program on the headless host in a process of its own, joined through the
// desktop's room connection. Each editor writes its cells and the titles it showed when it ends;
// the test compares them with the server's picture cell by cell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "canvas/canvas.h"
#include "canvas/picture.h"
#include "hosts/headless/headless.h"
#include "hosts/net/room_link.h"
#include "joint/joint.h"
#include "joint/protocol.h"
#include "pc/keyboard.h"
#include "pc/vga.h"
#include "support/menu_script.h"
#include "support/room_server.h"
#include "support/session.h"

namespace {

namespace hl = pc::headless;
using Step = std::function<bool()>;  // true once done; called once a retrace until then
constexpr auto GiveUp = std::chrono::seconds(30);

struct Folder {
  std::string dir;
  Folder() {
    char tmpl[] = "/tmp/ansimal-joint-XXXXXX";
    dir = mkdtemp(tmpl);
    std::filesystem::create_directory(dir + "/rooms");
  }
  ~Folder() { std::filesystem::remove_all(dir); }
  Folder(const Folder&) = delete;
  std::string At(const std::string& name) const { return dir + "/" + name; }
};

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void Touch(const std::string& path, const std::string& text = "") {
  std::ofstream(path + ".part") << text;
  std::rename((path + ".part").c_str(), path.c_str());
}

// --- Inside an editor's process ---

std::vector<Step> Steps;
size_t NextStep = 0;
std::set<std::string> Titles;
std::chrono::steady_clock::time_point Started;
std::string Noted;  // what a script wrote down on the way, written out at the end
std::string ScreenAtEnd;  // the canvas rows' pixels (R, G, B) when the script ended
int CursorAtEndX = 0, CursorAtEndY = 0;

uint64_t RetraceNow = 0;  // the retrace of the current Tick

void Tick(uint64_t retrace) {
  RetraceNow = retrace;
  Titles.insert(hl::Title());
  while (NextStep < Steps.size() && Steps[NextStep]()) NextStep++;
  if (NextStep == Steps.size() || std::chrono::steady_clock::now() - Started > GiveUp) {
    ScreenAtEnd.clear();
    for (int y = CellTop(0); y < CellTop(ShownRows); y++)
      for (int x = 0; x < pc::ScreenWidth; x++) {
        uint32_t rgb = pc::ScreenColourRgb(pc::Vram[y][x]);
        for (int shift : {16, 8, 0}) ScreenAtEnd += static_cast<char>(rgb >> shift & 0xFF);
      }
    CursorAtEndX = CursorX;
    CursorAtEndY = CursorY;
    QuitFlag = 1;
    hl::KeyAt(retrace + 1, {0, 0xFF});  // wakes the loop; no key acts on this scan code
    return;
  }
  // Waiting on the network: the virtual clock keeps pace with the real one, roughly.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  hl::CallAt(retrace + 1, [retrace] { Tick(retrace + 1); });
}

// Schedules the inputs from the next retrace on, and is done once they have been played.
Step Inputs(std::function<void()> schedule) {
  auto until = std::make_shared<uint64_t>(0);
  return [schedule, until] {
    if (*until == 0) {
      hl::CursorToNow();
      schedule();
      hl::Wait(2);
      *until = hl::Cursor();
      return false;
    }
    return RetraceNow >= *until;
  };
}

Step TypeAt(int x, int y, const std::string& text) {
  return Inputs([=] {
    session::ClickCell(x, y);
    hl::Type(text);
  });
}
Step Undo(int times) {
  return Inputs([times] {
    for (int i = 0; i < times; i++) session::PressCtrl(0x1A, 0x2C);
  });
}
Step Joined(uint32_t members) { return [=] { return joint::JointMembers() >= members; }; }
Step Settled() { return [] { return joint::JointPendingChanges() == 0 && joint::JointMembers() > 0; }; }
Step CellIs(int x, int y, uint8_t ch) { return [=] { return CharPlane[x][y] == ch; }; }
Step FileThere(const std::string& path) { return [=] { return Exists(path); }; }
// Lets real time pass, for what is on its way to arrive.
Step Pause(std::chrono::milliseconds ms) {
  auto until = std::make_shared<std::chrono::steady_clock::time_point>();
  return [=] {
    if (*until == std::chrono::steady_clock::time_point{}) *until = std::chrono::steady_clock::now() + ms;
    return std::chrono::steady_clock::now() >= *until;
  };
}
Step Do(std::function<void()> fn) {
  return [fn] {
    fn();
    return true;
  };
}
// The room's last change, as the test read it from the server, has arrived.
Step SeqFromFile(const std::string& path) {
  return [=] {
    if (!Exists(path)) return false;
    uint64_t seq = 0;
    std::ifstream(path) >> seq;
    return joint::JointSeq() >= seq;
  };
}

// Every row of the picture, rows below the screen too.
void WriteResult(const std::string& out) {
  std::string cells;
  for (const PictureRow& r : WholePicture())
    for (int x = 0; x < ShownCols; x++) {
      cells += static_cast<char>(r.Chars[x]);
      cells += static_cast<char>(r.Fores[x]);
      cells += static_cast<char>(r.Backs[x]);
      cells += static_cast<char>(r.Attrs[x]);
    }
  std::ofstream(out + ".cells", std::ios::binary) << cells;
  std::ofstream titles(out + ".titles");
  for (auto& t : Titles) titles << t << "\n";
  std::ofstream(out + ".noted") << Noted;
  std::ofstream(out + ".screen", std::ios::binary) << ScreenAtEnd;
  std::ofstream(out + ".cursor") << CursorAtEndX << " " << CursorAtEndY;
}

pid_t StartEditor(int port, const std::string& room, const std::string& key, std::vector<Step> steps,
                  const std::string& out, bool tls = false) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  alarm(60);  // an editor that hangs ends, and fails its test
  session::Begin();
  joint::JoinAtStart(room, key);
  pc::net::RoomUrl url;
  url.host = "127.0.0.1";
  url.port = static_cast<uint16_t>(port);
  url.room = room;
  url.tls = tls;
  pc::net::StartRoomLink(url, nullptr);
  Steps = std::move(steps);
  Started = std::chrono::steady_clock::now();
  hl::Wait(1);
  uint64_t first = hl::Cursor();
  hl::CallAt(first, [first] { Tick(first); });
  RunProgram("");
  WriteResult(out);
  pc::net::StopRoomLink();
  _exit(NextStep == Steps.size() ? 0 : 3);
}

// --- In the test ---

int Reap(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

joint::Welcome RoomPicture(int port, const std::string& room, const std::string& key) {
  session::RoomClient c;
  EXPECT_TRUE(c.Connect(port, room));
  c.Send(joint::Encode(joint::Join{key, "ffffffffffffffff", 0}));
  std::string text;
  EXPECT_TRUE(c.NextOf("welcome", text)) << c.CloseReason();
  return joint::Parse(text).welcome;
}

// Every cell of the editor's picture is the server's.
void ExpectSameCells(const std::string& out, const joint::Welcome& w, const char* who) {
  std::string cells = ReadAll(out + ".cells");
  ASSERT_GE(w.rows, static_cast<uint32_t>(ShownRows));
  ASSERT_EQ(cells.size(), static_cast<size_t>(ShownCols * w.rows * 4)) << who;
  int differing = 0;
  for (int y = 0; y < static_cast<int>(w.rows); y++)
    for (int x = 0; x < ShownCols; x++) {
      const char* c = &cells[(y * ShownCols + x) * 4];
      const joint::Cell& s = w.cells[y * w.cols + x];
      bool same = static_cast<uint8_t>(c[0]) == s.ch && c[1] == s.fore && c[2] == s.back && static_cast<uint8_t>(c[3]) == s.attr;
      if (!same && differing++ < 5) ADD_FAILURE() << who << " differs from the server at " << x << "," << y;
    }
  EXPECT_EQ(differing, 0) << who;
}

// The page of `make web` as a third member, in headless Chromium: -1 where the machine has no
// Chromium or no built page (the editors' part of the test runs all the same).
pid_t StartPage(int port, const std::string& room, const std::string& key, int row, const std::string& text,
                const std::string& go, const std::string& done, const std::string& out) {
#ifdef __SANITIZE_ADDRESS__
  return -1;  // the page has no part in a sanitizer's findings, and its browser is slow beside one
#endif
  std::string tests = ANSIMAL_TEST_DIR, node = std::string(ANSIMAL_BINARY_DIR) + "/web-test";
  std::string site = tests + "/../build-web/site", scripts = node + "/joint-member";
  const char* browser = Exists("/usr/bin/chromium") ? "/usr/bin/chromium" : nullptr;
  if (!browser || !Exists(site + "/ansimal.wasm")) return -1;
  std::string setup = "bash " + tests + "/web/browser_test.sh --setup " + node + " >/dev/null && mkdir -p " + scripts +
                      " && cp " + tests + "/web/*.mjs " + scripts;
  if (std::system(setup.c_str()) != 0) return -1;
  pid_t pid = fork();
  if (pid != 0) return pid;
  std::string script = scripts + "/joint_page.mjs", p = std::to_string(port), r = std::to_string(row);
  execlp("node", "node", script.c_str(), site.c_str(), browser, "--member", p.c_str(), room.c_str(), key.c_str(),
         r.c_str(), text.c_str(), go.c_str(), done.c_str(), out.c_str(), nullptr);
  _exit(127);
}

struct CellAt {
  int x, y;
};

std::vector<CellAt> Cursors(const std::vector<std::string>& outs, CellAt page) {
  std::vector<CellAt> at{page};
  for (auto& o : outs) {
    CellAt c{};
    std::ifstream(o + ".cursor") >> c.x >> c.y;
    at.push_back(c);
  }
  return at;
}

// The page's screen and an editor's show the same pixels in every canvas cell but the members'
// cursor cells (each shows its own mark and frames the others').
void ExpectSameScreen(const std::string& pageShot, const std::string& editor, const std::vector<CellAt>& cursors) {
  std::string rgba = ReadAll(pageShot), mine = ReadAll(editor + ".screen");
  ASSERT_EQ(rgba.size(), static_cast<size_t>(640 * 350 * 4));
  ASSERT_EQ(mine.size(), static_cast<size_t>(640 * ShownRows * 8 * 3));
  int differing = 0;
  for (int cy = 0; cy < ShownRows; cy++)
    for (int cx = 0; cx < ShownCols; cx++) {
      bool cursor = false;
      for (auto& c : cursors) cursor |= c.x == cx && c.y == cy;
      if (cursor) continue;
      bool same = true;
      for (int py = 0; py < 8 && same; py++)
        for (int px = 0; px < 8 && same; px++) {
          int x = cx * 8 + px, y = cy * 8 + py;
          const char* p = &rgba[((y + CellTop(0)) * 640 + x) * 4];
          same = std::memcmp(p, &mine[(y * 640 + x) * 3], 3) == 0;
        }
      if (!same && differing++ < 5) ADD_FAILURE() << "the page and " << editor << " differ at " << cx << "," << cy;
    }
  EXPECT_EQ(differing, 0);
}

char CellChar(const joint::Welcome& w, int x, int y) {
  return w.rows > static_cast<uint32_t>(y) ? static_cast<char>(w.cells[y * w.cols + x].ch) : '?';
}

std::string Row(const joint::Welcome& w, int y, int x1, int x2) {
  std::string s;
  for (int x = x1; x <= x2; x++) s += CellChar(w, x, y);
  return s;
}

}  // namespace

// Two editors on the headless host, the page in headless Chromium and a plain client draw at
// once, partly into the same cells; every editor ends with the server's cells, and the page's
// screen shows what the editors' screens show.
TEST(JointSession, EditorsThePageAndAPlainClientDrawingAtOnceEndAlike) {
  Folder f;
  session::RoomServer s;
  ASSERT_TRUE(session::StartRoomServer(s, f.At("rooms")));
  std::string seqFile = f.At("seq"), go = f.At("go");
  pid_t page = StartPage(s.port, "bild", "geheim", 9, "Seite", go, seqFile, f.At("page.rgba"));
  uint32_t members = page > 0 ? 4 : 3;
  auto script = [&](const std::string& me, int row, const std::string& text) {
    std::string done = f.At(me + ".done");
    return std::vector<Step>{Joined(members),
                             FileThere(go),
                             TypeAt(10, row, text),
                             TypeAt(10, 7, text),  // the same cells as the others
                             Settled(),
                             Do([done] { Touch(done); }),
                             SeqFromFile(seqFile)};
  };
  pid_t a = StartEditor(s.port, "bild", "geheim", script("a", 3, "Hallo Welt"), f.At("a"));
  pid_t b = StartEditor(s.port, "bild", "geheim", script("b", 5, "Guten Tag!"), f.At("b"));
  // A plain member writes raw changes into the same row meanwhile, and one far below the screen.
  session::RoomClient c;
  ASSERT_TRUE(c.Connect(s.port, "bild"));
  c.Send(joint::Encode(joint::Join{"geheim", "00000000000000cc", 0}));
  std::string text;
  for (int i = 0; i < 6000; i++) {
    if (c.NextOf("members", text) && joint::Parse(text).members.count >= members) break;
  }
  Touch(go);
  for (uint64_t n = 1; n <= 40; n++) {
    uint32_t row = n % 8 == 0 ? 45 : 7;
    c.Send(joint::Encode(joint::Change{n, {{static_cast<uint32_t>(10 + n % 12), row, static_cast<uint8_t>('0' + n % 10), 2, 4, 1}}}));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Every change of the plain member is in the room before the room's picture is read.
  while (c.NextOf("ordered", text)) {
    joint::Ordered o = joint::Parse(text).ordered;
    if (o.clientId == "00000000000000cc" && o.number == 40) break;
  }
  for (int i = 0; i < 3000 && !(Exists(f.At("a.done")) && Exists(f.At("b.done"))); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  joint::Welcome w = RoomPicture(s.port, "bild", "geheim");
  // The page typed row 7 first, so its own row in the room means all it typed is there.
  for (int i = 0; page > 0 && i < 600 && Row(w, 9, 10, 14) != "Seite"; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    w = RoomPicture(s.port, "bild", "geheim");
  }
  Touch(seqFile, std::to_string(w.seq));
  EXPECT_EQ(Reap(a), 0);
  EXPECT_EQ(Reap(b), 0);
  ExpectSameCells(f.At("a"), w, "editor a");
  ExpectSameCells(f.At("b"), w, "editor b");
  EXPECT_EQ(Row(w, 3, 10, 19), "Hallo Welt");
  EXPECT_EQ(Row(w, 5, 10, 19), "Guten Tag!");
  EXPECT_EQ(w.rows, 46u);
  EXPECT_NE(ReadAll(f.At("a.titles")).find("verbunden, " + std::to_string(members) + " im Raum"), std::string::npos)
      << ReadAll(f.At("a.titles"));
  if (page > 0) {
    EXPECT_EQ(Reap(page), 0);
    EXPECT_EQ(Row(w, 9, 10, 14), "Seite");
    std::vector<CellAt> cursors = Cursors({f.At("a"), f.At("b")}, {15, 9});
    ExpectSameScreen(f.At("page.rgba"), f.At("a"), cursors);
    ExpectSameScreen(f.At("page.rgba"), f.At("b"), cursors);
  } else {
    std::puts("the page was left out: no Chromium or no page built (make web)");
  }
  session::StopRoomServer(s, SIGTERM);
}

TEST(JointSession, UndoTakesBackOnlyOwnCellsThatNoOneChangedSince) {
  Folder f;
  session::RoomServer s;
  ASSERT_TRUE(session::StartRoomServer(s, f.At("rooms")));
  std::string seqFile = f.At("seq");
  std::vector<Step> first{Joined(2),
                          TypeAt(0, 10, "AAAA"),
                          Settled(),
                          CellIs(1, 10, 'B'),  // the other one wrote over one of them
                          Undo(4),  // each key was a step of its own
                          Settled(),
                          Do([&] { Touch(f.At("a.done")); }),
                          SeqFromFile(seqFile)};
  std::vector<Step> second{Joined(2), CellIs(3, 10, 'A'), TypeAt(1, 10, "B"), Settled(),
                           Do([&] { Touch(f.At("b.done")); }), SeqFromFile(seqFile)};
  pid_t a = StartEditor(s.port, "undo", "k", first, f.At("a"));
  pid_t b = StartEditor(s.port, "undo", "k", second, f.At("b"));
  for (int i = 0; i < 3000 && !(Exists(f.At("a.done")) && Exists(f.At("b.done"))); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  joint::Welcome w = RoomPicture(s.port, "undo", "k");
  Touch(seqFile, std::to_string(w.seq));
  EXPECT_EQ(Reap(a), 0);
  EXPECT_EQ(Reap(b), 0);
  EXPECT_EQ(Row(w, 10, 0, 3), " B  ");
  ExpectSameCells(f.At("a"), w, "editor a");
  ExpectSameCells(f.At("b"), w, "editor b");
  session::StopRoomServer(s, SIGTERM);
}

// "Neu" on a picture taller than the screen is one step of the whole picture; its undo too puts
// back only what still holds that user's work.
TEST(JointSession, UndoOfAWholePictureStepKeepsTheOthersLaterCells) {
  Folder f;
  session::RoomServer s;
  ASSERT_TRUE(session::StartRoomServer(s, f.At("rooms")));
  std::string cleared = f.At("cleared"), seqFile = f.At("seq");
  std::vector<Step> steps{Joined(2),
                          CellIs(5, 5, 'P'),
                          Inputs([] { session::ChooseItem(session::FileMenu, 0); }),  // "Neu"
                          Settled(),
                          Do([=] { Touch(cleared); }),
                          CellIs(6, 6, 'Q'),
                          Undo(1),
                          Settled(),
                          SeqFromFile(seqFile)};
  pid_t a = StartEditor(s.port, "neu", "k", steps, f.At("a"));
  session::RoomClient c;
  ASSERT_TRUE(c.Connect(s.port, "neu"));
  c.Send(joint::Encode(joint::Join{"k", "00000000000000dd", 0}));
  c.Send(joint::Encode(joint::Change{1, {{0, 40, 'T', 7, 0, 0}, {5, 5, 'P', 7, 0, 0}}}));
  for (int i = 0; i < 3000 && !Exists(cleared); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  c.Send(joint::Encode(joint::Change{2, {{6, 6, 'Q', 7, 0, 0}}}));
  std::string text;
  while (c.NextOf("ordered", text) && joint::Parse(text).ordered.number != 2) {
  }
  // The undo comes after the Q; its cells are in the room once editor a has settled.
  joint::Welcome w;
  for (int i = 0; i < 300; i++) {
    w = RoomPicture(s.port, "neu", "k");
    if (CellChar(w, 5, 5) == 'P') break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Touch(seqFile, std::to_string(w.seq));
  EXPECT_EQ(Reap(a), 0);
  EXPECT_EQ(CellChar(w, 5, 5), 'P');
  EXPECT_EQ(CellChar(w, 0, 40), 'T');
  EXPECT_EQ(CellChar(w, 6, 6), 'Q') << "the other's later cell stays";
  ExpectSameCells(f.At("a"), w, "editor a");
  session::StopRoomServer(s, SIGTERM);
}

TEST(JointSession, AnEditorKeepsItsChangesWhileTheServerIsDownAndEndsIdentical) {
  Folder f;
  session::RoomServer s;
  ASSERT_TRUE(session::StartRoomServer(s, f.At("rooms")));
  int port = s.port;
  std::string seqFile = f.At("seq");
  std::vector<Step> steps{Joined(1), TypeAt(0, 0, "vorher"), Settled(), Do([&] { Touch(f.At("a.before")); }),
                          FileThere(f.At("down")), TypeAt(0, 1, "waehrenddessen"), Do([&] { Touch(f.At("a.typed")); }),
                          Settled(), Do([&] { Touch(f.At("a.done")); }), SeqFromFile(seqFile)};
  pid_t a = StartEditor(port, "wieder", "k", steps, f.At("a"));
  for (int i = 0; i < 3000 && !Exists(f.At("a.before")); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  session::StopRoomServer(s, SIGKILL);
  Touch(f.At("down"));
  for (int i = 0; i < 3000 && !Exists(f.At("a.typed")); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a retry or two fails meanwhile
  ASSERT_TRUE(session::StartRoomServer(s, f.At("rooms"), port));
  for (int i = 0; i < 3000 && !Exists(f.At("a.done")); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  joint::Welcome w = RoomPicture(port, "wieder", "k");
  Touch(seqFile, std::to_string(w.seq));
  EXPECT_EQ(Reap(a), 0);
  EXPECT_EQ(Row(w, 0, 0, 5), "vorher");
  EXPECT_EQ(Row(w, 1, 0, 13), "waehrenddessen");
  ExpectSameCells(f.At("a"), w, "editor a");
  EXPECT_NE(ReadAll(f.At("a.titles")).find("Verbindung unterbrochen"), std::string::npos) << ReadAll(f.At("a.titles"));
  // Joining an empty room changes no cell: nothing is unsaved until the user draws.
  EXPECT_NE(ReadAll(f.At("a.titles")).find("ansimal \u2013 Raum wieder: verbunden, 1 im Raum\n"), std::string::npos)
      << ReadAll(f.At("a.titles"));
  session::StopRoomServer(s, SIGTERM);
}

TEST(JointSession, ChangesThatCameWhileADialogWasOpenShowWhenItCloses) {
  Folder f;
  session::RoomServer s;
  ASSERT_TRUE(session::StartRoomServer(s, f.At("rooms")));
  std::string open = f.At("open"), sent = f.At("sent"), seqFile = f.At("seq");
  std::vector<Step> steps{Joined(2),
                          Inputs([] { session::ChooseItem(session::FileMenu, 6); }),  // "Beenden" asks
                          Do([=] { Touch(open); }),
                          FileThere(sent),
                          Pause(std::chrono::milliseconds(200)),
                          Do([] { Noted += static_cast<char>(CharPlane[0][20]); }),
                          Inputs([] { session::Answer(session::KeyEsc); }),  // and is answered "no"
                          CellIs(0, 20, 'Z'),
                          SeqFromFile(seqFile)};
  pid_t a = StartEditor(s.port, "dialog", "k", steps, f.At("a"));
  session::RoomClient c;
  ASSERT_TRUE(c.Connect(s.port, "dialog"));
  c.Send(joint::Encode(joint::Join{"k", "00000000000000dd", 0}));
  for (int i = 0; i < 3000 && !Exists(open); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  c.Send(joint::Encode(joint::Change{1, {{0, 20, 'Z', 3, 1, 0}}}));
  std::string text;
  ASSERT_TRUE(c.NextOf("ordered", text));
  Touch(sent);
  joint::Welcome w = RoomPicture(s.port, "dialog", "k");
  Touch(seqFile, std::to_string(w.seq));
  EXPECT_EQ(Reap(a), 0);
  EXPECT_EQ(ReadAll(f.At("a.noted")), " ") << "the box was still open";
  ExpectSameCells(f.At("a"), w, "editor a");
  session::StopRoomServer(s, SIGTERM);
}

// wss://: the server with a certificate, the editor checking it against the one it trusts
// (OpenSSL's SSL_CERT_FILE), the server's name checked too.
TEST(JointSession, OverTlsTheEditorChecksTheServerAndDraws) {
  Folder f;
  std::string cert = f.At("cert.pem"), key = f.At("key.pem");
  std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
                     "/CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert +
                     " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << "openssl makes a certificate";
  session::RoomServer s;
  ASSERT_TRUE(session::StartRoomServer(s, f.At("rooms"), 0, {"--cert", cert, "--key", key}));
  // Without TLS nothing gets in.
  session::RoomClient plain;
  EXPECT_FALSE(plain.Connect(s.port, "tls"));
  setenv("SSL_CERT_FILE", cert.c_str(), 1);
  pid_t a = StartEditor(s.port, "tls", "k", {Joined(1), TypeAt(0, 0, "sicher"), Settled()}, f.At("a"), true);
  unsetenv("SSL_CERT_FILE");
  // Trusting no such certificate, an editor stays out and says why it is retrying.
  pid_t b = StartEditor(s.port, "tls", "k", {[] { return hl::Title().find("Verbindung unterbrochen") != std::string::npos; }},
                        f.At("b"), true);
  EXPECT_EQ(Reap(a), 0);
  EXPECT_EQ(Reap(b), 0);
  session::StopRoomServer(s, SIGTERM);
  std::string picture = ReadAll(f.At("rooms/tls/picture"));
  size_t line = picture.find('\n') + 1;
  joint::Welcome w = joint::Parse(picture.substr(line, picture.find('\n', line) - line)).welcome;
  EXPECT_EQ(Row(w, 0, 0, 5), "sicher");
}

TEST(JointSession, AWrongKeyIsRefusedAndTheEditorSaysSo) {
  Folder f;
  session::RoomServer s;
  ASSERT_TRUE(session::StartRoomServer(s, f.At("rooms")));
  { RoomPicture(s.port, "zu", "richtig"); }  // makes the room
  std::vector<Step> steps{[] { return hl::Title().find("abgewiesen") != std::string::npos; }};
  pid_t a = StartEditor(s.port, "zu", "falsch", steps, f.At("a"));
  EXPECT_EQ(Reap(a), 0);
  EXPECT_NE(ReadAll(f.At("a.titles")).find("Raum zu: abgewiesen (falscher Schl\u00fcssel), allein"), std::string::npos)
      << ReadAll(f.At("a.titles"));
  session::StopRoomServer(s, SIGTERM);
}
