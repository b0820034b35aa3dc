// The recovery copy: when a session writes and removes it, how a left copy is offered and
// loaded, kept as an ANSI file or set aside when it cannot be read back whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/changes.h"
#include "canvas/picture.h"
#include "files/ansi_writer.h"
#include "files/recovery.h"
#include "files/sauce.h"
#include "support/host_files.h"
#include "support/menu_script.h"
#include "support/session.h"

using namespace session;
namespace hl = pc::headless;

namespace {
// Plays scripted editor sessions against a scratch state folder and checks what they leave in the
// canvas and on disk. Begin starts a script, the hl calls, ChooseItem and Answer queue input at
// set retraces, and RunEditor plays the script to its end, so a result seen in mid-session has to
// be fetched by a queued Then step and checked after RunEditor. Everything such a step captures by
// reference must live until then. Other tests skip the editor and call EncodeRecovery,
// DecodeRecovery or RecoveryTick directly. The canvas planes, cursor and marked block are globals
// that both sides share, so a picture is encoded or copied out before CanvasReset or the next
// drawing replaces it.
constexpr uint64_t RetracesPerSecond = 70;

// Every test keeps its copies in a scratch state folder, never in the user's own.
struct Recovery : ::testing::Test {
  // Declared before state, whose initializer calls scratch.Host: members are initialized in
  // declaration order.
  ScratchFolder scratch{"recovery"};
  std::string state = scratch.Host("state/ansimal");
  void SetUp() override {
    // The variable names the parent folder and UseRecoveryFolder the ansimal folder in it, so the
    // default rule and the explicit setting lead to the same place.
    setenv("XDG_STATE_HOME", scratch.Host("state").c_str(), 1);
    UseRecoveryFolder(state);
  }
  // An empty name turns the copies off, so nothing is written to the scratch folder after the
  // test.
  void TearDown() override { UseRecoveryFolder(""); }

  // Names in the state folder ending in the suffix.
  std::vector<std::string> Named(const std::string& suffix) const {
    std::vector<std::string> found;
    struct stat st;
    // SetUp does not create the state folder. Until a session or PutLeftCopy makes it, the answer
    // is an empty list and not an error.
    if (stat(state.c_str(), &st) != 0) return found;
    // The size test keeps the start position from wrapping below zero and leaves out a name that
    // is nothing but the suffix. For "bild-live01.lock" and ".lock" the comparison starts at 16 -
    // 5 = 11.
    for (const std::string& n : ListHost(state))
      if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        found.push_back(n);
    return found;
  }
  std::vector<std::string> Copies() const { return Named(".recovery"); }
  // The inode of the one copy there is, 0 when there is none: a safe save makes a new one.
  ino_t CopyInode() const {
    std::vector<std::string> c = Copies();
    struct stat st;
    // Several copies give 0 as well, and so does one that disappears between the listing and the
    // stat.
    if (c.size() != 1 || stat((state + "/" + c[0]).c_str(), &st) != 0) return 0;
    return st.st_ino;
  }
  void PutLeftCopy(const std::string& name, const std::string& bytes) {
    // Succeeds when the folder is already there, so a test can put several files one after the
    // other.
    std::filesystem::create_directories(state);
    WriteHost(state + "/" + name, bytes);
  }
};

// A picture with something in every part a copy keeps: characters in all colours, the cursor,
// a marked block; and current colours, which are settings and stay out of it.
void DrawPattern() {
  CanvasReset();
  for (int x = 0; x < ShownCols; x++)
    for (int y = 0; y < ShownRows; y++) {
      // The characters run from 21h to D0h, so no cell is a space or a control code such as 0Dh or
      // 1Ah, and an ANSI file can hold the pattern exactly. Cell (5, 5) gets 33 + (35 + 15) % 176
      // = 83, an 'S'.
      CharPlane[x][y] = static_cast<uint8_t>(0x21 + (x * 7 + y * 3) % 0xB0);
      ForePlane[x][y] = static_cast<uint8_t>((x + y) % 8);
      BackPlane[x][y] = static_cast<uint8_t>((x / 3 + y) % 8);
      // Attributes 0 to 3 and colours 0 to 7 are the full ranges DecodeRecovery accepts, so the
      // pattern uses every legal value.
      AttrPlane[x][y] = static_cast<uint8_t>((x + 2 * y) % 4);
    }
  // Different from the 7 on 0 a fresh canvas draws with, so colours that wrongly travelled with a
  // copy would show after a load.
  ForeColor = 3;
  BackColor = 4;
  CursorX = 17;
  CursorY = 22;
  BlockX1 = 5, BlockY1 = 2, BlockX2 = 30, BlockY2 = 8;
}

// A value copy of the canvas that outlives CanvasReset. The defaulted comparison covers all four
// planes and the six places, so one differing cell makes two pictures unequal.
struct Picture {
  std::vector<uint8_t> chars, fores, backs, attrs;
  uint16_t places[6];
  bool operator==(const Picture&) const = default;
};

Picture CanvasNow() {
  // The planes are stored column first and without gaps, so the flat index of a cell is x *
  // CanvasRows + y. The offsets into encoded copies further down use the same formula.
  auto plane = [](const uint8_t (&p)[CanvasCols][CanvasRows]) {
    return std::vector<uint8_t>(&p[0][0], &p[0][0] + CanvasCols * CanvasRows);
  };
  return {plane(CharPlane), plane(ForePlane), plane(BackPlane), plane(AttrPlane),
          {CursorX, CursorY, BlockX1, BlockY1, BlockX2, BlockY2}};
}

// Leaves the canvas blank. A test that also needs the drawn picture takes CanvasNow beforehand or
// calls DrawPattern again afterwards.
std::string PatternCopy() {
  DrawPattern();
  std::string bytes = EncodeRecovery();
  CanvasReset();
  return bytes;
}

// The About box is gone and the first offer (or error box) is up.
void AfterAbout() { hl::Wait(10); }
}  // namespace

// --- When the copy is written and removed ---

TEST_F(Recovery, ACopyComesWithinTwoSecondsOfAChangeAndNoneWhileNothingIsUnsaved) {
  Begin();
  std::vector<std::pair<uint64_t, bool>> seen;  // retrace, a copy exists
  auto watch = [&](uint64_t retraces) {
    for (uint64_t i = 0; i < retraces; i++) {
      // r is evaluated while the script is being written and kept by value, because the step
      // itself runs much later, inside RunEditor. Each sample therefore carries the retrace it was
      // queued for.
      hl::Then([&, r = hl::Cursor()] { seen.push_back({r, !Copies().empty()}); });
      hl::Wait(1);
    }
  };
  watch(3 * RetracesPerSecond);  // idle, nothing to keep
  uint64_t typed = hl::Cursor();
  hl::Type("A");
  watch(3 * RetracesPerSecond);
  uint64_t saving = hl::Cursor();
  ChooseItem(FileMenu, 2);
  EnterFileName("bild.ans");
  ChooseAnsi();
  watch(RetracesPerSecond);
  uint64_t saved = hl::Cursor();
  ASSERT_EQ(RunEditor(), 0);
  uint64_t first = 0;
  for (auto [r, exists] : seen) {
    // Three idle seconds, 210 retraces, come before the key, and a copy seen in them means one was
    // written with nothing to keep.
    if (r < typed || r >= saved) {
      EXPECT_FALSE(exists) << "a copy at retrace " << r;
    }
    // 0 can mean "none seen", since the typing starts long after retrace 0.
    if (exists && !first) first = r;
  }
  ASSERT_NE(first, 0u) << "no copy after the change";
  // One retrace of slack for rounding: at 70 retraces a second the first sighting must fall 69 to
  // 140 retraces after the key.
  EXPECT_GE(first - typed, RetracesPerSecond - 1) << "a change waits a second for more";
  EXPECT_LE(first - typed, 2 * RetracesPerSecond);
  // The copy has to come from the timer during the plain wait, before the save dialog is opened.
  EXPECT_LT(first, saving);
  EXPECT_TRUE(Copies().empty()) << "gone after the save";
  EXPECT_TRUE(Named(".lock").empty()) << "and the lock with the normal end";
}

TEST_F(Recovery, AHeldKeyWritesAtMostOnceEveryTwoSecondsAndKeepsTheCopyFresh) {
  Begin();
  std::vector<ino_t> versions;
  // 6 * 70 = 420 characters, one step after each, so every new version of the copy can be caught.
  for (uint64_t i = 0; i < 6 * RetracesPerSecond; i++) {
    hl::Key('x', 0x2D);  // one typed character a retrace, faster than any key repeat
    hl::Then([&] {
      ino_t now = CopyInode();
      // Compared with the last entry only, because the number of a replaced file may be used again
      // for a later one.
      if (now && (versions.empty() || versions.back() != now)) versions.push_back(now);
    });
  }
  ASSERT_EQ(RunEditor(), 0);
  // With a delay of one second and a spacing of two, copies fall near seconds 1, 3 and 5. The
  // bounds allow one more or one less than these three. A delay that started over at each key
  // would give none at all.
  EXPECT_GE(versions.size(), 2u) << "written again while the typing goes on";
  EXPECT_LE(versions.size(), 4u) << "six seconds of typing, a copy at most every two";
}

TEST_F(Recovery, TheCopyHoldsThePictureAndNewOnUnsavedWorkKeepsIt) {
  Begin();
  hl::Type("Hallo");
  hl::Wait(3 * RetracesPerSecond);
  std::string afterTyping, afterNew, typedAgain;
  // The queued step runs after copyInto has returned. Capturing the reference parameter by
  // reference is still valid, because it binds to the caller's string, which lives to the end of
  // the test.
  auto copyInto = [&](std::string& into) {
    // Anything but exactly one copy gives an empty string, which DecodeRecovery refuses, so the
    // assertions after the run catch it.
    hl::Then([&] { into = Copies().size() == 1 ? ReadHost(state + "/" + Copies()[0]) : ""; });
  };
  copyInto(afterTyping);
  ChooseItem(FileMenu, 0);  // Neu: the canvas is blank, the work only in the copy
  hl::Wait(3 * RetracesPerSecond);
  copyInto(afterNew);
  hl::Type("B");
  hl::Wait(3 * RetracesPerSecond);
  copyInto(typedAgain);
  ASSERT_EQ(RunEditor(), 0);
  RecoveredPicture r;
  ASSERT_EQ(DecodeRecovery(afterTyping, r), RecoveryFault::None);
  // Planes are indexed column first: Chars[0] to Chars[0] + 1 is the single cell (0, 0), and
  // Chars[4][0] is the fifth letter of the same row.
  EXPECT_EQ(std::string(r.Chars[0], r.Chars[0] + 1) + char(r.Chars[4][0]), "Ho");
  EXPECT_EQ(r.CursorX, 5);
  // Byte for byte the same, so the blank canvas after "Neu" neither rewrote nor removed the copy.
  EXPECT_EQ(afterNew, afterTyping);
  ASSERT_EQ(DecodeRecovery(typedAgain, r), RecoveryFault::None);
  std::string written;
  // Gathers every cell that is not blank, so a leftover letter of "Hallo" anywhere would show
  // beside the "B".
  for (int y = 0; y < CanvasRows; y++)
    for (int x = 0; x < CanvasCols; x++)
      if (r.Chars[x][y] != Space) written += static_cast<char>(r.Chars[x][y]);
  EXPECT_EQ(written, "B") << "the new picture, once it holds something";
}

TEST_F(Recovery, WritingAtOnceNeedsNoWait) {
  Begin();
  hl::Type("S");
  bool written = false;
  // No wait lies between the key and this step, so the timer cannot have written the copy. The
  // folder is looked at in the same step, before the rest of the session can change it.
  hl::Then([&] { written = WriteRecoveryNow() && Copies().size() == 1; });
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_TRUE(written);
}

TEST_F(Recovery, NoFolderNoCopies) {
  // Undoes what SetUp chose. XDG_STATE_HOME still names the scratch folder, so the last check also
  // shows that an empty name does not fall back to the default folder.
  UseRecoveryFolder("");
  Begin();
  hl::Type("A");
  hl::Wait(3 * RetracesPerSecond);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_FALSE(std::filesystem::exists(state));
}

// --- The offer at start-up ---

TEST_F(Recovery, ALeftCopyIsOfferedAndOKLoadsItExactly) {
  DrawPattern();
  // Taken before PatternCopy, which blanks the canvas.
  Picture drawn = CanvasNow();
  PutLeftCopy("bild-left01.recovery", PatternCopy());
  Begin();
  AfterAbout();
  Screen box, loaded;
  CaptureAt(box);
  Answer(KeyEnter);
  CaptureSettled(loaded);
  hl::Wait(1);
  Picture seen;
  std::vector<std::string> copiesThen;
  std::vector<Cell> differing;
  // Everything about the loaded picture is read here, ahead of the queued Ctrl+Z. Afterwards the
  // planes are blank, and comparing the captured screen with them would report almost every cell.
  hl::Then([&] {
    seen = CanvasNow();
    copiesThen = Copies();
    differing = CellsDifferingFromPlanes(loaded);
  });
  PressCtrl(0x1A, 0x2C);  // Ctrl+Z
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(Pixel(box, 250, 135), 9) << "the confirmation box's OK";
  EXPECT_TRUE(seen == drawn);
  EXPECT_EQ(ForeColor, 7) << "the current colours are settings and stay";
  EXPECT_EQ(CharPlane[0][0], Space) << "the load is one step back";
  EXPECT_EQ(CursorX, 0);
  // (17, 22) is the cursor place DrawPattern set, so the cursor came back with the picture.
  EXPECT_EQ(differing, (std::vector<Cell>{{17, 22}})) << "only the cursor mark";
  ASSERT_EQ(copiesThen.size(), 1u);
  EXPECT_NE(copiesThen[0], "bild-left01.recovery") << "the loaded picture has a copy of its own";
  EXPECT_TRUE(Copies().empty());
}

TEST_F(Recovery, AbbruchKeepsEachCopyAsAnAnsiFileAndOffersTheNext) {
  std::string first = PatternCopy();
  // PatternCopy left a blank canvas, so the second picture is a single 'Z' and cannot be mistaken
  // for the first.
  CharPlane[0][0] = 'Z';
  std::string second = EncodeRecovery();
  // EncodeAnsi writes whatever the canvas holds now, so each expected file is made while its own
  // picture is on it. The pattern is drawn again for the first one.
  std::string secondAnsi = EncodeAnsi();
  DrawPattern();
  std::string firstAnsi = EncodeAnsi();
  CanvasReset();
  PutLeftCopy("bild-aaaaaa.recovery", first);
  PutLeftCopy("bild-bbbbbb.recovery", second);
  PutLeftCopy("bild-bbbbbb.lock", "");  // a lock file nobody holds
  Begin();
  AfterAbout();
  Answer(KeyEsc);
  // Gives the second offer time to come up before it is answered.
  hl::Wait(10);
  Answer(KeyEsc);
  hl::Type("x");
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(CharPlane[0][0], 'x') << "nothing loaded";
  EXPECT_TRUE(Copies().empty());
  EXPECT_TRUE(Named(".lock").empty());
  std::vector<std::string> kept = Named(".ans");
  ASSERT_EQ(kept.size(), 2u);
  for (const std::string& name : kept) EXPECT_EQ(name.compare(0, 5, "bild-"), 0) << name;
  std::vector<std::string> contents = {ReadHost(state + "/" + kept[0]), ReadHost(state + "/" + kept[1])};
  // The new names are not tied to the order of the copies, so both sides are sorted and compared
  // as sets of contents.
  std::sort(contents.begin(), contents.end());
  std::vector<std::string> wanted = {firstAnsi, secondAnsi};
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(contents, wanted);
}

// "Abbruch" never loses the only exact copy: a picture whose ANSI file cannot hold it (a 1Ah,
// a 0Dh) keeps its copy beside that file, offered again at the next start and declined then
// without a second file; one that its file holds exactly, coloured blanks at a row's end
// included, needs the copy no more.
TEST_F(Recovery, AbbruchKeepsTheCopyBesideAnAnsiFileThatCannotHoldThePicture) {
  struct Case {
    const char* what;
    uint8_t ch;  // at (3, 0), after blanks on blue at the ends of rows 0 and 1
    bool copyStays;
  } cases[] = {{"an end-of-file byte", 0x1A, true}, {"a carriage return", 0x0D, true},
               {"coloured blanks alone", 'x', false}};
  for (const Case& c : cases) {
    // The fixture is shared by all cases, so what the case before left has to go.
    std::filesystem::remove_all(state);
    CanvasReset();
    // Colour on blank cells is part of the picture: a file that dropped blanks at a row's end
    // would lose the blue and could not replace the copy.
    for (int x = 0; x < 40; x++) BackPlane[x][0] = BackPlane[x][1] = 4;
    CharPlane[3][0] = c.ch;
    ForePlane[3][0] = 7;
    std::string copy = EncodeRecovery();
    std::string ansi = EncodeAnsi();
    CanvasReset();
    PutLeftCopy("bild-aaaaaa.recovery", copy);
    // The second run starts from what the first left behind. A copy that stayed is offered and
    // declined again, and there must still be just one ANSI file.
    for (int run = 0; run < 2; run++) {
      Screen box;
      Begin();
      AfterAbout();
      Answer(KeyEsc);
      CaptureAt(box);
      Answer(KeyEnter);
      ASSERT_EQ(RunEditor(), 0) << c.what;
      // The picture has blue, 4, in this cell, so 0 proves that it was not loaded.
      EXPECT_EQ(BackPlane[0][0], 0) << c.what << ": nothing loaded";
      std::vector<std::string> kept = Named(".ans");
      ASSERT_EQ(kept.size(), 1u) << c.what << ", run " << run;
      EXPECT_EQ(ReadHost(state + "/" + kept[0]), ansi) << c.what;
      // Drops the four characters of ".ans". A copy that stays shares this base name with its ANSI
      // file.
      std::string base = kept[0].substr(0, kept[0].size() - 4);
      EXPECT_EQ(Copies(), c.copyStays ? std::vector<std::string>{base + ".recovery"} : std::vector<std::string>{})
          << c.what << ", run " << run;
      if (c.copyStays) {
        EXPECT_EQ(ReadHost(state + "/" + base + ".recovery"), copy) << c.what;
      }
      if (run == 0) {
        EXPECT_EQ(Pixel(box, 300, 150), c.copyStays ? 9 : 7) << c.what << ": the box that says so";
      }
    }
  }
}

// The copy keeps the picture's name and SAUCE record: recovered and saved over its file, the
// picture keeps its record, and the title names it again.
TEST_F(Recovery, ARecoveredPictureKeepsItsNameAndRecord) {
  // 7 characters of signature and zeros up to the full record size. The 1Ah written in front of it
  // ends the text, so the record is not read as picture.
  const std::string record = "SAUCE00" + std::string(SauceRecordBytes - 7, '\0');
  WriteHost(scratch.Host("rec.ans"), "Hi\r\n\x1A" + record);
  std::string copy, title;
  Begin();
  hl::Drop(scratch.Host("rec.ans"));
  hl::Wait(20);
  hl::Type("x");
  hl::Then([&] {
    // A failed ASSERT leaves only this lambda, not the test. copy then stays empty, and the check
    // after the run stops the test.
    ASSERT_TRUE(WriteRecoveryNow());
    copy = ReadHost(RecoveryCopyPath());
  });
  ASSERT_EQ(RunEditor(), 0);
  ASSERT_FALSE(copy.empty());
  // The first session has ended, so its copy is put back under a new name, as if that editor had
  // been killed.
  PutLeftCopy("bild-left03.recovery", copy);
  Begin();
  AfterAbout();
  Answer(KeyEnter);
  hl::Wait(5);
  hl::Then([&] { title = hl::Title(); });
  ChooseItem(FileMenu, 2);  // "Speichern", over its file
  EnterFileName("rec.ans");
  ChooseAnsi();
  Answer(KeyEnter);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_NE(title.find("rec.ans"), std::string::npos) << title;
  std::string saved = ReadHost(scratch.Host("rec.ans"));
  // Two colour sequences of 5 bytes each and two letters make 12. The typed 'x' replaced the 'H'
  // of "Hi".
  EXPECT_EQ(saved.substr(0, 12), "\x1B[37m\x1B[40mxi");
  // Has to hold before the next line, whose subtraction would otherwise wrap below zero.
  ASSERT_GT(saved.size(), SauceRecordBytes);
  EXPECT_EQ(saved.substr(saved.size() - SauceRecordBytes, 7), "SAUCE00");
}

TEST_F(Recovery, ARunningEditorsCopyIsLeftAloneAndALockLeftWithoutCopyGoes) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the browser's file system takes no locks (and the browser keeps no copies)";
#endif
  std::string bytes = PatternCopy();
  PutLeftCopy("bild-live01.recovery", bytes);
  PutLeftCopy("bild-live01.lock", "");
  PutLeftCopy("bild-live02.lock", "");  // a running editor without a copy yet
  PutLeftCopy("bild-gone01.lock", "");  // an editor that ended without removing its lock
  // An flock lock belongs to the open file description and not to the process. The lock held here
  // therefore shuts out the editor's own open of the same file, although both run in one process,
  // and can stand for another running editor.
  int held = open((state + "/bild-live01.lock").c_str(), O_RDWR);
  int held2 = open((state + "/bild-live02.lock").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(flock(held2, LOCK_EX | LOCK_NB), 0);
  Begin();
  AfterAbout();
  hl::Type("x");
  ASSERT_EQ(RunEditor(), 0);
  // Released only after the run, since closing the descriptor gives up the lock.
  close(held);
  close(held2);
  EXPECT_EQ(CharPlane[0][0], 'x') << "no box took the key";
  EXPECT_EQ(ReadHost(state + "/bild-live01.recovery"), bytes);
  EXPECT_EQ(Named(".lock"), (std::vector<std::string>{"bild-live01.lock", "bild-live02.lock"}));
}

// Time is passed to RecoveryTick as a number, so no session and no waiting is needed. RecoveryDue
// gives the moment of the next copy.
TEST_F(Recovery, ACopyIsDueAtTheLaterOfTheDelayAfterAChangeAndTheSpacingAfterTheLastCopy) {
  CanvasReset();  // a blank picture: the copies are due as ever, none is written
  ResetChanges();
  RecoveryReset();
  NotePictureChanged();
  RecoveryTick(0);
  EXPECT_EQ(RecoveryDue(), RecoveryDelayMicros);
  // A tick at the due time counts as a copy even though the blank picture writes no file, and the
  // spacing is measured from it.
  RecoveryTick(RecoveryDelayMicros);
  EXPECT_EQ(RecoveryDue(), UINT64_MAX) << "nothing waits after a copy";
  // Half a delay after the last copy. With a delay of 1 s and a spacing of 2 s, the change at 1.5
  // s alone would be due at 2.5 s, but the spacing after the copy at 1 s puts it at 3 s.
  const uint64_t change = RecoveryDelayMicros + RecoveryDelayMicros / 2;
  NotePictureChanged();
  RecoveryTick(change);
  EXPECT_EQ(RecoveryDue(), RecoveryDelayMicros + RecoverySpacingMicros) << "the spacing, not the delay";
  NotePictureChanged();
  RecoveryTick(RecoverySpacingMicros + RecoveryDelayMicros);  // written
  NotePictureChanged();
  // One microsecond after a copy the spacing governs again: the next is due a whole spacing after
  // that copy.
  RecoveryTick(RecoverySpacingMicros + RecoveryDelayMicros + 1);
  EXPECT_EQ(RecoveryDue(), RecoverySpacingMicros + RecoveryDelayMicros + RecoverySpacingMicros);
  // The timer and the change count are globals, so they are cleared for the tests that follow.
  EndRecovery();
  ResetChanges();
}

// --- Copies that cannot be read back whole ---

TEST_F(Recovery, DecodingRefusesACursorOrABlockOffThePlanes) {
  struct Case {
    uint16_t cursorX, cursorY, x1, y1, x2, y2;
    RecoveryFault fault;
  };
  // The first case uses the last cell of the planes, the farthest place allowed. The others go one
  // column or row too far, swap the corners of the block, or leave one of its four values unset: a
  // block is either whole and in order or not there at all.
  const Case cases[] = {
      {CanvasCols - 1, CanvasRows - 1, 0, 0, CanvasCols - 1, CanvasRows - 1, RecoveryFault::None},
      {CanvasCols, 0, NoMark, NoMark, NoMark, NoMark, RecoveryFault::Corrupt},
      {0, CanvasRows, NoMark, NoMark, NoMark, NoMark, RecoveryFault::Corrupt},
      {0, 0, 5, 2, CanvasCols, 8, RecoveryFault::Corrupt},
      {0, 0, 5, 2, 30, CanvasRows, RecoveryFault::Corrupt},
      {0, 0, 30, 2, 5, 8, RecoveryFault::Corrupt},
      {0, 0, 5, 8, 30, 2, RecoveryFault::Corrupt},
      {0, 0, NoMark, 2, 30, 8, RecoveryFault::Corrupt},
  };
  static RecoveredPicture r;
  for (const Case& c : cases) {
    DrawPattern();
    // Put on the canvas and then encoded, so the checksum fits the bad places and only the range
    // check can refuse them.
    CursorX = c.cursorX, CursorY = c.cursorY;
    BlockX1 = c.x1, BlockY1 = c.y1, BlockX2 = c.x2, BlockY2 = c.y2;
    std::string bytes = EncodeRecovery();
    CanvasReset();
    EXPECT_EQ(DecodeRecovery(bytes, r), c.fault)
        << c.cursorX << "," << c.cursorY << " " << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
}

TEST_F(Recovery, DecodingRefusesEveryTruncationAndFlippedByteAndTakesTheWholeCopy) {
  std::string bytes = PatternCopy();
  DrawPattern();
  Picture drawn = CanvasNow();
  static RecoveredPicture r;
  ASSERT_EQ(DecodeRecovery(bytes, r), RecoveryFault::None);
  CanvasReset();
  // Loads the decoded picture by hand, without the editor, so that CanvasNow compares every part a
  // copy keeps.
  std::memcpy(CharPlane, r.Chars, sizeof CharPlane);
  std::memcpy(ForePlane, r.Fores, sizeof ForePlane);
  std::memcpy(BackPlane, r.Backs, sizeof BackPlane);
  std::memcpy(AttrPlane, r.Attrs, sizeof AttrPlane);
  CursorX = r.CursorX, CursorY = r.CursorY;
  BlockX1 = r.BlockX1, BlockY1 = r.BlockY1, BlockX2 = r.BlockX2, BlockY2 = r.BlockY2;
  EXPECT_TRUE(CanvasNow() == drawn);
  // Starts at 0 bytes, so the empty file is covered too.
  for (size_t n = 0; n < bytes.size(); n++)
    ASSERT_EQ(DecodeRecovery(bytes.substr(0, n), r), RecoveryFault::Corrupt) << n << " bytes";
  EXPECT_EQ(DecodeRecovery(bytes + "x", r), RecoveryFault::Corrupt);
  // Every 97th byte is tried, which reaches all parts of the copy without decoding it once for
  // each byte.
  for (size_t at = 0; at < bytes.size(); at += 97) {
    std::string flipped = bytes;
    flipped[at] ^= 0x10;
    RecoveryFault f = DecodeRecovery(flipped, r);
    EXPECT_TRUE(f == RecoveryFault::Corrupt || (at == 8 && f == RecoveryFault::Newer)) << "byte " << at;
  }
}

// A copy of the first format, written before cells kept attributes: no attribute plane.
TEST_F(Recovery, ACopyOfTheFirstFormatStillLoadsWithoutAttributes) {
  // A copy starts with 26 bytes of header. The planes of characters, foregrounds, backgrounds and
  // attributes follow, each column by column.
  constexpr size_t Header = 26, Plane = CanvasCols * CanvasRows;
  std::string bytes = PatternCopy();
  std::string old = bytes.substr(0, Header + 3 * Plane);
  // Byte 8 holds the format number. It is changed before the checksum is taken, because the
  // checksum covers it.
  old[8] = 1;
  uint32_t crc = RecoveryChecksum(old);
  // Appended lowest byte first: 12345678h goes out as 78h 56h 34h 12h.
  for (int i = 0; i < 4; i++) old += static_cast<char>(crc >> (8 * i) & 0xFF);
  static RecoveredPicture r;
  ASSERT_EQ(DecodeRecovery(old, r), RecoveryFault::None);
  EXPECT_EQ(0, std::memcmp(r.Chars, bytes.data() + Header, Plane));
  EXPECT_EQ(0, std::memcmp(r.Backs, bytes.data() + Header + 2 * Plane, Plane));
  EXPECT_TRUE(std::all_of(&r.Attrs[0][0], &r.Attrs[0][0] + Plane, [](uint8_t a) { return a == NoAttrs; }));
  EXPECT_EQ(DecodeRecovery(old + std::string(Plane, '\0'), r), RecoveryFault::Corrupt) << "a first-format copy is of its own size";
}

// A copy whose checksum holds may still hold a colour or attribute no cell can have, in the
// shown planes or in a taller picture's other rows: it is refused as damaged.
TEST_F(Recovery, ACopyWithACellNoPictureCanHoldIsRefused) {
  // Cell is column 5, row 7 within any of the planes.
  constexpr size_t Header = 26, Plane = CanvasCols * CanvasRows, Cell = 5 * CanvasRows + 7;
  DrawPattern();
  PictureRows rows = WholePicture();
  // 40 rows are more than the screen shows, so the copy also holds rows outside the planes.
  rows.resize(40, BlankRow());
  ReplacePicture(rows, 0);
  std::string bytes = EncodeRecovery();
  CanvasReset();
  // Without the 4 checksum bytes at the end, so that each altered body can be given a fitting
  // checksum again.
  std::string body = bytes.substr(0, bytes.size() - 4);
  const uint8_t* length = reinterpret_cast<const uint8_t*>(body.data()) + Header + 4 * Plane;
  // A length of four bytes, lowest first, read as unsigned. The top byte is widened before the
  // shift, since an int shifted by 24 could run into its sign bit.
  size_t tag = length[0] | length[1] << 8 | length[2] << 16 | size_t{length[3]} << 24;
  // Behind the planes come the 4 length bytes, as many bytes as they say, and 4 more. Then each
  // other row stores its characters, foregrounds, backgrounds and attributes, ShownCols bytes of
  // each.
  size_t otherRow = Header + 4 * Plane + 4 + tag + 4;  // the first row below the shown ones
  auto withChecksum = [](std::string b) {
    uint32_t crc = RecoveryChecksum(b);
    for (int i = 0; i < 4; i++) b += static_cast<char>(crc >> (8 * i) & 0xFF);
    return b;
  };
  static RecoveredPicture r;
  // The unchanged body passes with its new checksum, so a refusal below comes from the altered
  // cell alone.
  ASSERT_EQ(DecodeRecovery(withChecksum(body), r), RecoveryFault::None);
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  };
  const Case cases[] = {
      {"a foreground of 8", Header + Plane + Cell, 8},
      {"a background of 8", Header + 2 * Plane + Cell, 8},
      {"an attribute of 4", Header + 3 * Plane + Cell, 4},
      {"a foreground of 8 in an other row", otherRow + ShownCols + 3, 8},
      {"a background of 8 in an other row", otherRow + 2 * ShownCols + 3, 8},
      {"an attribute of 4 in an other row", otherRow + 3 * ShownCols + 3, 4},
  };
  for (const Case& c : cases) {
    std::string bad = body;
    bad[c.at] = static_cast<char>(c.value);
    EXPECT_EQ(DecodeRecovery(withChecksum(bad), r), RecoveryFault::Corrupt) << c.what;
    // 7 for a colour and 3 for an attribute are the highest legal values, so this pins the limit
    // from both sides.
    bad[c.at] = static_cast<char>(c.value - 1);
    EXPECT_EQ(DecodeRecovery(withChecksum(bad), r), RecoveryFault::None) << c.what << ", one less";
  }
}

TEST_F(Recovery, ACopyThatCannotBeReadBackIsReportedAndSetAsideAndTheNextIsStillOffered) {
  std::string good = PatternCopy();
  std::string flipped = good;
  // One bit in the middle of the planes: the size and the header stay right, and only the checksum
  // can tell.
  flipped[2000] ^= 1;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"a flipped bit", flipped},
      {"no copy at all", "\x1B[31mHallo\r\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(state);
    PutLeftCopy("bild-aaaaaa.recovery", c.bytes);
    PutLeftCopy("bild-bbbbbb.recovery", good);
    Begin();
    AfterAbout();
    Screen box;
    CaptureAt(box);
    Answer(KeyEnter);  // the error box
    hl::Wait(10);
    Answer(KeyEnter);  // the next copy's offer
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_EQ(Pixel(box, 300, 150), 9) << c.what << ": the error box's OK";
    EXPECT_EQ(Named(".defekt"), std::vector<std::string>{"bild-aaaaaa.defekt"}) << c.what;
    EXPECT_EQ(ReadHost(state + "/bild-aaaaaa.defekt"), c.bytes) << c.what << ": kept as it was";
    // 26 bytes of header, then column 5, row 5: the 'S' of the pattern. It lies below 128, so
    // comparing an unsigned cell with a char holds.
    EXPECT_EQ(CharPlane[5][5], good[26 + 5 * CanvasRows + 5]) << c.what << ": the good one loaded";
  }
}

// A plain TEST, because the fixture's SetUp would itself set the variable under examination.
TEST(RecoveryFolder, StateHomeFirstThenTheHomeFolder) {
  // Copied into strings, since the pointer from getenv may not survive the setenv calls below.
  // Unset is kept as "".
  std::string oldState = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  struct Case {
    const char* state;  // nullptr: unset
    const char* home;
    std::string folder;
  } cases[] = {
      {"/s/state", "/h/user", "/s/state/ansimal"},
      {nullptr, "/h/user", "/h/user/.local/state/ansimal"},
      {"", "/h/user", "/h/user/.local/state/ansimal"},
      {"relative", "/h/user", "/h/user/.local/state/ansimal"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    c.state ? setenv("XDG_STATE_HOME", c.state, 1) : unsetenv("XDG_STATE_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(DefaultRecoveryFolder(), c.folder) << (c.state ? c.state : "unset");
  }
  oldState.empty() ? unsetenv("XDG_STATE_HOME") : setenv("XDG_STATE_HOME", oldState.c_str(), 1);
  oldHome.empty() ? unsetenv("HOME") : setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(Recovery, OpenKeepsTheCopyOfTheWorkItReplacedUntilNeuOnTheSavedPicture) {
  WriteHost(scratch.Host("bild.ans"), "Neu geladen\r\n");
  Begin();
  hl::Type("Alt");
  hl::Wait(3 * RetracesPerSecond);
  std::string before, afterOpen;
  // A value no check expects, so a step that never ran cannot pass as "no copies".
  size_t afterNeu = 99;
  auto copyInto = [&](std::string& into) {
    hl::Then([&] { into = Copies().size() == 1 ? ReadHost(state + "/" + Copies()[0]) : ""; });
  };
  copyInto(before);
  ChooseItem(FileMenu, 1);
  EnterFileName("bild.ans");
  // Longer than the delay and the spacing together, so a copy of the opened picture would have
  // been written by now.
  hl::Wait(3 * RetracesPerSecond);
  copyInto(afterOpen);
  ChooseItem(FileMenu, 0);
  hl::Wait(RetracesPerSecond);
  hl::Then([&] { afterNeu = Copies().size(); });
  ASSERT_EQ(RunEditor(), 0);
  RecoveredPicture r;
  ASSERT_EQ(DecodeRecovery(before, r), RecoveryFault::None);
  // The third letter of "Alt". The opened file has a 'u' there.
  EXPECT_EQ(r.Chars[2][0], 't');
  EXPECT_EQ(afterOpen, before) << "the opened picture is on disk; the replaced work is not";
  EXPECT_EQ(afterNeu, 0u) << "Neu on the saved picture removes the copy";
}

TEST_F(Recovery, AFolderThatCannotBeMadeIsToldAtStartUpAndTheEditorGoesOn) {
  // A regular file has the name of the parent folder, so the folder for the copies cannot be
  // created inside it.
  WriteHost(scratch.Host("state"), "a file where the folder would be");
  Begin();
  AfterAbout();
  Screen box;
  CaptureAt(box);
  Answer(KeyEnter);
  hl::Type("x");
  hl::Wait(3 * RetracesPerSecond);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_EQ(Pixel(box, 300, 150), 9) << "the error box's OK";
  EXPECT_EQ(CharPlane[0][0], 'x');
}

// A copy of a newer version was set aside as damaged, out of that version's reach: it stays
// where that version looks, and the user hears of it at one start only.
TEST_F(Recovery, ANewerVersionsCopyIsLeftForThatVersionAndToldOnce) {
  std::string newer = PatternCopy();
  // The checksum is left as it was and no longer fits. The format number must be judged first, or
  // the copy would count as damaged and be set aside.
  newer[8] = RecoveryVersion + 1;
  PutLeftCopy("bild-aaaaaa.recovery", newer);
  for (int start = 0; start < 2; start++) {
    SCOPED_TRACE(start == 0 ? "first start" : "second start");
    Begin();
    AfterAbout();
    Screen box;
    CaptureAt(box);
    // At the second start no box is up, and the Enter would reach the canvas ahead of the 'x'.
    if (start == 0) Answer(KeyEnter);
    hl::Type("x");
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_EQ(Pixel(box, 300, 150) == 9, start == 0) << "the box that tells";
    if (start == 0) {
      EXPECT_TRUE(ErrorBoxSays(box, "Sie bleibt für diese Version liegen."));
    }
    EXPECT_EQ(CharPlane[0][0], 'x') << "nothing loaded";
    EXPECT_EQ(ReadHost(state + "/bild-aaaaaa.recovery"), newer);
    EXPECT_TRUE(Named(".defekt").empty());
  }
}

// A copy whose lock file was a link or a folder could not be locked, so it was never offered
// nor reported: it moves under a lock of its own and is offered.
TEST_F(Recovery, ACopyWhoseLockIsALinkOrAFolderIsOffered) {
  std::string good = PatternCopy();
  struct Case {
    const char* what;
    std::function<void(const std::string&)> makeLock;
  } cases[] = {
      {"a dangling link", [](const std::string& lock) { std::filesystem::create_symlink("/nowhere/x", lock); }},
      {"a link to a file", [this](const std::string& lock) {
         // The target lies outside the state folder, so the link is the only odd entry in there.
         WriteHost(scratch.Host("other"), "");
         std::filesystem::create_symlink(scratch.Host("other"), lock);
       }},
      {"a folder", [](const std::string& lock) { std::filesystem::create_directory(lock); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(state);
    PutLeftCopy("bild-aaaaaa.recovery", good);
    c.makeLock(state + "/bild-aaaaaa.lock");
    Begin();
    AfterAbout();
    Answer(KeyEnter);
    ASSERT_EQ(RunEditor(), 0);
    EXPECT_EQ(CharPlane[5][5], good[26 + 5 * CanvasRows + 5]) << "offered and loaded";
    // The copy moved to another name before it was loaded, so nothing is left under the old one.
    EXPECT_FALSE(std::filesystem::exists(state + "/bild-aaaaaa.recovery"));
    // is_symlink looks at the link itself. exists would follow it and answer no for the dangling
    // one.
    EXPECT_TRUE(std::filesystem::is_symlink(state + "/bild-aaaaaa.lock") ||
                std::filesystem::is_directory(state + "/bild-aaaaaa.lock"))
        << "the odd entry is left as it was";
  }
}

// 120 copies left by killed editors took 141 answers, one offer after the other: many are
// answered with one question, which loads the newest, and one report of the others kept.
TEST_F(Recovery, ManyLeftCopiesAreAnsweredWithOneQuestionAndOneReport) {
  constexpr int Left = 120;
  std::string newest;
  for (int k = 0; k < Left; k++) {
    DrawPattern();
    // The two cells together number the picture: k = 57 gives 'A' + 5 = 'F' and '0' + 2 = '2', so
    // the loaded picture shows which copy it came from.
    CharPlane[0][0] = static_cast<uint8_t>('A' + k % 26);
    CharPlane[1][0] = static_cast<uint8_t>('0' + k / 26);
    std::string bytes = EncodeRecovery();
    char name[32];
    std::snprintf(name, sizeof name, "bild-k%05d.recovery", k);
    PutLeftCopy(name, bytes);
    // A minute apart in order of k, so without the change below the last copy would be the newest.
    struct timeval times[2] = {{1700000000 + k * 60, 0}, {1700000000 + k * 60, 0}};
    ASSERT_EQ(utimes((state + "/" + name).c_str(), times), 0);
    if (k == 57) newest = bytes;
  }
  struct timeval later[2] = {{1800000000, 0}, {1800000000, 0}};
  // Number 57 is neither first nor last by name or by creation, so only the modification time can
  // pick it.
  ASSERT_EQ(utimes((state + "/bild-k00057.recovery").c_str(), later), 0);
  CanvasReset();
  Begin();
  AfterAbout();
  Screen question, report;
  CaptureAt(question);
  Answer(KeyEnter);
  hl::Wait(10);
  CaptureAt(report);
  Answer(KeyEnter);
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_TRUE(ErrorBoxSays(question, "OK: das neueste laden, die übrigen sichern."));
  EXPECT_TRUE(ErrorBoxSays(report, "Im Ordner der Wiederherstellungskopien."));
  EXPECT_EQ(CharPlane[0][0], 'A' + 57 % 26);
  EXPECT_EQ(CharPlane[1][0], '0' + 57 / 26);
  EXPECT_EQ(Named(".ans").size(), static_cast<size_t>(Left - 1));
  // A copy still there can only be the loaded picture's own. All the left ones must be gone from
  // their old names.
  for (const std::string& copy : Copies()) EXPECT_NE(copy.compare(0, 6, "bild-k"), 0) << copy;
}

// A picture taller than the screen goes into the copy whole, with the rows it showed, and
// comes back whole; a cut or grown tail is refused.
TEST_F(Recovery, ATallPictureComesBackWholeShownFromItsRow) {
  DrawPattern();
  PictureRows rows = WholePicture();
  rows.resize(59, BlankRow());
  // Marks the rows below the first screenful, each in a column of its own: row 30 gets 'a' + 4 =
  // 'e' in column 30. Rows swapped or shifted by one would be noticed.
  for (int y = 30; y < 59; y++) rows[y].Chars[y] = static_cast<uint8_t>('a' + y % 26), rows[y].Backs[0] = 6;
  // Shown from row 20, so there are rows both above and below the visible part.
  ReplacePicture(rows, 20);
  CursorX = 3, CursorY = 4;
  std::string bytes = EncodeRecovery();
  static RecoveredPicture r;
  ASSERT_EQ(DecodeRecovery(bytes, r), RecoveryFault::None);
  EXPECT_EQ(r.ViewRow, 20);
  // 59 rows less the 30 shown ones, which are kept in the planes.
  EXPECT_EQ(r.Others.size(), 29u);
  // One byte short, one row's size short, and nothing left at all.
  for (size_t cut : {size_t{1}, sizeof(PictureRow), bytes.size() - 30 * 0})
    EXPECT_EQ(DecodeRecovery(bytes.substr(0, bytes.size() - cut), r), RecoveryFault::Corrupt) << cut;
  CanvasReset();
  PutLeftCopy("bild-tall01.recovery", bytes);
  Begin();
  AfterAbout();
  Screen box;
  CaptureAt(box);
  Answer(KeyEnter);
  hl::Wait(30);
  PictureRows seen;
  int view = -1;
  hl::Then([&] {
    // Read before the queued Ctrl+Z takes the load back.
    seen = WholePicture();
    view = ViewRow;
  });
  PressCtrl(0x1A, 0x2C);  // Ctrl+Z: the load is one step back
  hl::Wait(2);
  PictureRows undone;
  hl::Then([&] { undone = WholePicture(); });
  ASSERT_EQ(RunEditor(), 0);
  EXPECT_TRUE(SamePicture(undone, PictureRows(ShownRows, BlankRow()))) << "the blank picture before the load";
  EXPECT_EQ(Pixel(box, 250, 135), 9) << "the confirmation box's OK";
  EXPECT_EQ(view, 20);
  EXPECT_EQ(seen.size(), rows.size());
  EXPECT_EQ(seen[0].Chars[0], rows[0].Chars[0]);
  EXPECT_TRUE(SamePicture(seen, rows));
}
