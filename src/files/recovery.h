// The recovery copy. While the picture has unsaved changes, a copy of it (cells, colours,
// cursor, block marks) is kept in a folder of the user's state, one per running editor, locked
// while that editor runs; at start-up the copies of editors that no longer run are offered back.
#pragma once
#include <cstdint>
#include <string>

#include "canvas/canvas.h"
#include "canvas/picture.h"

// A change waits this long for more before its copy is written, and copies are at least the
// spacing apart, so typing or a held key costs one write every two seconds at most and the
// copy is never older than two seconds after the last change.
constexpr uint64_t RecoveryDelayMicros = 1000000;
constexpr uint64_t RecoverySpacingMicros = 2000000;

// $XDG_STATE_HOME/ansimal, or ~/.local/state/ansimal when that is unset; "" without a home.
std::string DefaultRecoveryFolder();
// Where copies go; "" keeps none (the browser, most tests). Not touched by RecoveryReset.
void UseRecoveryFolder(const std::string& folder);
// Start-up: forgets the timing, lets go of an own copy of an earlier run in this process.
void RecoveryReset();

// Once a retrace: writes the copy when it is due.
void RecoveryTick(uint64_t nowMicros);
// When a tick may next write a copy (UINT64_MAX while none waits), so that an idle editor
// need not tick at every retrace.
uint64_t RecoveryDue();
// The picture is safe on disk (a save, or "Neu" on a saved picture): its copy goes. Open does
// not call it, so work that Open replaced stays in the copy until the next change is written.
void RemoveRecoveryCopy();
// Writes the copy at once when there is unsaved work (the end by a signal); false when that failed.
bool WriteRecoveryNow();
// A normal end: the own copy and its lock are removed.
void EndRecovery();
// The own copy's path, "" while none has been written.
std::string RecoveryCopyPath();

// Copies whose editor no longer runs, one after the other: "OK" loads one into the canvas and
// ends the offers; "Abbruch" keeps it as an ANSI file in the folder (and the copy itself beside
// it when that file cannot hold the picture exactly) and offers the next. One
// that cannot be read back whole is reported and set aside under another name; one of a newer
// version stays for it, said at one start. More than a few are answered with one question (OK
// loads the newest, the others are kept as ANSI files) and one report. A copy whose lock is
// no file (a link, a folder) moves under a lock of its own first.
void OfferRecoveredPictures();

// --- The file ---

struct RecoveredPicture {
  uint8_t Chars[CanvasCols][CanvasRows];  // the planes of the rows shown
  uint8_t Fores[CanvasCols][CanvasRows];
  uint8_t Backs[CanvasCols][CanvasRows];
  uint8_t Attrs[CanvasCols][CanvasRows];
  uint16_t CursorX, CursorY;
  uint16_t BlockX1, BlockY1, BlockX2, BlockY2;
  uint16_t ViewRow = 0;  // the picture row shown in canvas row 0
  PictureRows Others;    // a taller picture's other rows, those above the shown ones first
  std::string Tag;  // the picture's name and SAUCE record, as its owner encoded them
};

enum class RecoveryFault { None, Corrupt, Newer };

constexpr uint16_t RecoveryVersion = 2;
// The picture as it is now, in the copy's format: magic, version, sizes, cursor and marks, the
// planes of the rows shown, the picture's tag (its length, then its bytes), for a taller picture
// its view row, height and other rows, and a CRC-32 of everything before it. The current
// colours are settings, not picture. Version 1 had no attribute plane and no tag; its copies
// load with neither.
std::string EncodeRecovery();
// The CRC-32 that ends a copy, of the bytes before it.
uint32_t RecoveryChecksum(const std::string& bytes);
RecoveryFault DecodeRecovery(const std::string& bytes, RecoveredPicture& out);
