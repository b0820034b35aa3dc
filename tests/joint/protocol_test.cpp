// The rooms' messages: what is written reads back the same, and what is not one whole message
// within the bounds reads as Bad, whichever side sent it.
#include "joint/protocol.h"

#include <gtest/gtest.h>

using joint::Kind;

TEST(Protocol, EveryMessageReadsBackAsWritten) {
  joint::Change change{7, {{0, 0, 0x20, 0, 0, 0}, {79, 9998, 0xDB, 7, 7, 0xFF}}};
  joint::Message m = joint::Parse(joint::Encode(change));
  ASSERT_EQ(m.kind, Kind::Change);
  EXPECT_EQ(m.change.number, 7u);
  EXPECT_EQ(m.change.cells, change.cells);

  joint::Welcome w{12, 3, 2, 2, 2, {{0, 0, 'a', 1, 2, 3}, {1, 0, 'b', 4, 5, 6}, {0, 1, 0xB0, 7, 0, 0}, {1, 1, 0, 0, 0, 1}}};
  m = joint::Parse(joint::Encode(w));
  ASSERT_EQ(m.kind, Kind::Welcome);
  EXPECT_EQ(m.welcome.cells, w.cells);
  EXPECT_EQ(m.welcome.seq, 12u);
  EXPECT_EQ(m.welcome.acked, 3u);

  joint::Ordered o{99, "00000000000000ab", 5, {{3, 40, 'x', 2, 3, 0}}};
  m = joint::Parse(joint::Encode(o));
  ASSERT_EQ(m.kind, Kind::Ordered);
  EXPECT_EQ(m.ordered.clientId, o.clientId);
  EXPECT_EQ(m.ordered.cells, o.cells);

  m = joint::Parse(joint::Encode(joint::Join{"p4ss!", "0123456789abcdef", 4}));
  ASSERT_EQ(m.kind, Kind::Join);
  EXPECT_EQ(m.join.key, "p4ss!");
  EXPECT_EQ(m.join.lastAcked, 4u);
  EXPECT_EQ(joint::Parse(joint::Encode(joint::OtherCursor{3, 1, 2, true})).other.gone, true);
  EXPECT_EQ(joint::Parse(joint::Encode(joint::Members{4})).members.count, 4u);
}

TEST(Protocol, WhatIsNotOneWholeMessageIsBad) {
  const char* bad[] = {
      "",
      "change",
      "change 1 1 80 0 65 7 0 0",         // column beyond the picture
      "change 1 1 0 9999 65 7 0 0",       // row beyond the bound
      "change 1 1 0 0 65 8 0 0",          // no such colour
      "change 1 1 0 0 256 7 0 0",         // no such character
      "change 1 2 0 0 65 7 0 0",          // fewer cells than counted
      "change 1 1 0 0 65 7 0 0 ",         // a space too many
      "change 1 1 0  0 65 7 0 0",
      "change 0 1 0 0 65 7 0 0",          // changes count from 1
      "change 1 0",                       // no cells
      "change 01 1 0 0 65 7 0 0",         // numbers without leading zeros
      "change -1 1 0 0 65 7 0 0",
      "change 1 6001",                    // more cells than a change may hold
      "join key 0123 0",                  // an id of the wrong length
      "join k\x01y 0123456789abcdef 0",   // a key with a control character
      "welcome 1 0 1 2 1 2020",           // a picture with fewer cells than its size
      "welcome 1 0 1 1 1 20800",          // a colour beyond 7
      "ordered 1 0123456789ABCDEF 1 1 0 0 65 7 0 0",  // ids are lower-case hex
      "members 18446744073709551616",
      "CHANGE 1 1 0 0 65 7 0 0",
  };
  for (const char* text : bad) EXPECT_EQ(joint::Parse(text).kind, Kind::Bad) << '"' << text << '"';
  EXPECT_EQ(joint::Parse("change 1 1 0 0 65 7 0 0").kind, Kind::Change);
}

TEST(Protocol, RoomNamesAreOnePlainFolderName) {
  for (const char* ok : {"joint", "Room_2.ans-x", "a"}) EXPECT_TRUE(joint::ValidRoomName(ok)) << ok;
  const std::string tooLong(65, 'a');
  for (const char* no : {"", ".", "..", ".hidden", "a/b", "a b", "r%2e", tooLong.c_str()})
    EXPECT_FALSE(joint::ValidRoomName(no)) << no;
}
