// ansimal-server as editors meet it: a real server process on the loopback address, clients that
// speak the rooms' messages. The order every member sees, what survives a kill, and who is sent
// away with which reason.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "joint/protocol.h"
#include "support/room_server.h"

using session::RoomClient;
using session::RoomServer;

namespace {

// Starts a real server process on a temporary rooms directory and talks to it through clients that
// send encoded messages and parse the replies. The helpers build the join and change texts and
// wait for the welcome or ordered message that answers them. Each test makes its own directory,
// which goes with everything in it at the end of the test, so rooms never carry over from one test
// to another. Within a test the directory outlives a server process, which lets a second one be
// started on what the first left there.
struct Rooms {
  std::string dir;
  Rooms() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/ansimal-rooms-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~Rooms() { std::filesystem::remove_all(dir); }
};

std::string Id(int n) {
  // Sixteen hex digits and the terminating zero: Id(1) gives 0000000000000001.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016x", n);
  return buf;
}

std::string JoinText(const std::string& key, int id, uint64_t acked = 0) {
  return joint::Encode(joint::Join{key, Id(id), acked});
}

joint::Welcome Join(RoomClient& c, const RoomServer& s, const std::string& room, const std::string& key, int id,
                    uint64_t acked = 0) {
  EXPECT_TRUE(c.Connect(s.port, room));
  c.Send(JoinText(key, id, acked));
  std::string text;
  EXPECT_TRUE(c.NextOf("welcome", text)) << c.CloseReason();
  return joint::Parse(text).welcome;
}

joint::Ordered NextOrdered(RoomClient& c) {
  std::string text;
  EXPECT_TRUE(c.NextOf("ordered", text)) << c.CloseReason();
  return joint::Parse(text).ordered;
}

std::string ChangeText(uint64_t number, uint32_t x, uint32_t y, uint8_t ch, uint8_t fore = 7) {
  return joint::Encode(joint::Change{number, {{x, y, ch, fore, 0, 0}}});
}

// Cells lie row by row, so (0, 40) in 80 columns is index 3200. Nothing checks the range, and the
// reference is good only as long as the welcome lives.
const joint::Cell& At(const joint::Welcome& w, uint32_t x, uint32_t y) { return w.cells[y * w.cols + x]; }

}  // namespace

TEST(RoomServer, TwoEditorsGetOneOrderAndANewcomerTheSamePicture) {
  Rooms rooms;
  RoomServer s;
  ASSERT_TRUE(session::StartRoomServer(s, rooms.dir));
  RoomClient a, b;
  joint::Welcome wa = Join(a, s, "joint", "secret", 1);
  EXPECT_EQ(wa.seq, 0u);
  EXPECT_EQ(wa.cols, 80u);
  EXPECT_EQ(wa.rows, 30u);
  Join(b, s, "joint", "secret", 2);
  // Both write the same cell, and cells of their own; a row below the shown ones too.
  for (uint64_t n = 1; n <= 20; n++) {
    // Both editors contend for cell (5, 5); the letter case and the colour tell whose write came
    // last.
    a.Send(ChangeText(n, 5, 5, static_cast<uint8_t>('a' + n % 26), 1));
    b.Send(ChangeText(n, 5, 5, static_cast<uint8_t>('A' + n % 26), 2));
  }
  a.Send(ChangeText(21, 0, 40, '#'));
  std::vector<joint::Ordered> seenA, seenB;
  // 20 changes from each editor and the one at row 40 make 41.
  for (int i = 0; i < 41; i++) seenA.push_back(NextOrdered(a));
  for (int i = 0; i < 41; i++) seenB.push_back(NextOrdered(b));
  for (int i = 0; i < 41; i++) {
    EXPECT_EQ(seenA[i].seq, static_cast<uint64_t>(i + 1));
    EXPECT_EQ(seenA[i].clientId, seenB[i].clientId);
    EXPECT_EQ(seenA[i].number, seenB[i].number);
    EXPECT_EQ(seenA[i].cells, seenB[i].cells);
  }
  // Each editor's own changes come in the order it sent them.
  uint64_t lastOfA = 0;
  for (auto& o : seenA) {
    if (o.clientId != Id(1)) continue;
    EXPECT_EQ(o.number, ++lastOfA);
  }
  RoomClient c;
  joint::Welcome wc = Join(c, s, "joint", "secret", 3);
  EXPECT_EQ(wc.seq, 41u);
  // Row 40 lies beyond the 30 rows of the first welcome, so the picture has grown to hold rows 0
  // to 40.
  EXPECT_EQ(wc.rows, 41u);
  EXPECT_EQ(At(wc, 0, 40).ch, '#');
  // Replays the ordered changes, the later one winning, to find what the newcomer's picture must
  // show.
  joint::Cell last{};
  for (auto& o : seenA)
    for (auto& cell : o.cells)
      if (cell.x == 5 && cell.y == 5) last = cell;
  EXPECT_EQ(At(wc, 5, 5), last);
  session::StopRoomServer(s, SIGTERM);
}

TEST(RoomServer, EveryAcknowledgedChangeSurvivesAKillAndAResendIsNotAppliedTwice) {
  Rooms rooms;
  RoomServer s;
  ASSERT_TRUE(session::StartRoomServer(s, rooms.dir));
  {
    RoomClient a;
    Join(a, s, "keep", "k", 1);
    for (uint64_t n = 1; n <= 30; n++) a.Send(ChangeText(n, n % 80, 2, 'x'));
    // Reading all 30 back is what makes them acknowledged; a kill before that could come ahead of
    // some of them.
    for (int i = 0; i < 30; i++) NextOrdered(a);
  }
  int port = s.port;
  // SIGKILL cannot be caught, so the restarted server has only what was already written to go by.
  session::StopRoomServer(s, SIGKILL);
  ASSERT_TRUE(session::StartRoomServer(s, rooms.dir, port));
  RoomClient a, b;
  // Editor 1 missed the last acknowledgements: it comes back holding change 30 once more.
  joint::Welcome w = Join(a, s, "keep", "k", 1, 25);
  EXPECT_EQ(w.seq, 30u);
  // The join claimed 25, yet the answer is the server's own record of 30, which tells the editor
  // that its change 30 need not be sent again.
  EXPECT_EQ(w.acked, 30u);
  for (uint64_t n = 1; n <= 30; n++) EXPECT_EQ(At(w, n % 80, 2).ch, 'x') << n;
  Join(b, s, "keep", "k", 2);
  a.Send(ChangeText(30, 9, 9, 'D'));  // already applied: passed over
  a.Send(ChangeText(31, 9, 9, 'E'));
  // Had the repeated change 30 been applied, the first message here would carry 'D' and take
  // number 31 itself.
  joint::Ordered o = NextOrdered(b);
  EXPECT_EQ(o.seq, 31u);
  EXPECT_EQ(o.cells[0].ch, 'E');
  session::StopRoomServer(s, SIGTERM);
  // A clean end saves the picture and empties the log.
  struct stat st;
  ASSERT_EQ(stat((rooms.dir + "/keep/log").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  std::string key;
  FILE* f = std::fopen((rooms.dir + "/keep/key").c_str(), "r");
  ASSERT_TRUE(f);
  // Zero filled and read one byte short, so the text is always terminated.
  char buf[256] = {};
  std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf).find(" k\n"), std::string::npos) << "the key is kept hashed";
}

// Each of these ends only its own client, with a reason; the room and the other member go on.
TEST(RoomServer, MisbehavingClientsAreSentAwayAlone) {
  Rooms rooms;
  RoomServer s;
  ASSERT_TRUE(session::StartRoomServer(s, rooms.dir));
  RoomClient good;
  Join(good, s, "r", "right", 1);
  struct Case {
    const char* name;
    std::string path;
    std::vector<std::string> sends;
    const char* reason;
  };
  // The opening differs from the garbage case only in having 7 where that has 9; the spaces alone
  // carry the message past the limit.
  std::string huge = "change 1 1 0 0 65 7 0 0" + std::string(joint::MaxMessageBytes, ' ');
  std::vector<std::string> flood(3000, ChangeText(1, 1, 1, 'f'));
  // The join must go first, or the flood would be ended for not joining.
  flood.insert(flood.begin(), JoinText("right", 9));
  const Case cases[] = {
      {"wrong key", "r", {JoinText("wrong", 2)}, "wrong key"},
      {"no join first", "r", {ChangeText(1, 0, 0, 'a')}, "join first"},
      {"garbage", "r", {JoinText("right", 3), "change 1 1 0 0 65 9 0 0"}, "unparsable message"},
      {"no such message", "r", {JoinText("right", 4), "nonsense"}, "unparsable message"},
      {"too large", "r", {JoinText("right", 5), huge}, "message too large"},
      {"bad room name", "..", {}, "bad room name"},
      {"flood", "r", flood, "too many messages"},
  };
  // Counts on across the cases, because the good client stays the same one: a number used again
  // would be passed over as already applied, and the wait for its echo would not be met.
  uint64_t n = 0;
  for (const Case& c : cases) {
    RoomClient bad;
    ASSERT_TRUE(bad.Connect(s.port, c.path)) << c.name;
    for (auto& text : c.sends) bad.Send(text);
    EXPECT_EQ(bad.WaitForEnd(), c.reason) << c.name;
    good.Send(ChangeText(++n, 3, 3, 'g'));
    std::string text;
    // A change from the bad client may have been ordered first, as in the flood, so others'
    // messages are skipped until the good client's own comes back.
    ASSERT_TRUE(good.NextOf("ordered", text)) << c.name;
    while (joint::Parse(text).ordered.clientId != Id(1)) ASSERT_TRUE(good.NextOf("ordered", text)) << c.name;
  }
  session::StopRoomServer(s, SIGTERM);
}

TEST(RoomServer, MembersSeeEachOthersCursorsAndTheCount) {
  Rooms rooms;
  RoomServer s;
  ASSERT_TRUE(session::StartRoomServer(s, rooms.dir));
  RoomClient a, b;
  Join(a, s, "c", "k", 1);
  Join(b, s, "c", "k", 2);
  std::string text;
  ASSERT_TRUE(a.NextOf("members", text));
  EXPECT_EQ(joint::Parse(text).members.count, 2u);
  b.Send(joint::Encode(joint::Cursor{12, 7}));
  ASSERT_TRUE(a.NextOf("other", text));
  joint::OtherCursor o = joint::Parse(text).other;
  EXPECT_EQ(o.x, 12u);
  EXPECT_EQ(o.y, 7u);
  {
    // The end of this block destroys the client, and that departure is what the two waits below
    // depend on.
    RoomClient gone;
    Join(gone, s, "c", "k", 3);
  }
  ASSERT_TRUE(a.NextOf("gone", text));
  ASSERT_TRUE(a.NextOf("members", text));
  session::StopRoomServer(s, SIGTERM);
}
