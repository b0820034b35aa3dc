// ansimal-convert IN OUT: an ANSI screen read with the editor's own reader, written as an ANSI
// screen (.ans, its SAUCE record kept), plain text (.txt) or the canvas painted as the editor
// paints it (.png); a FIGlet font (.flf) becomes a font module (.chr); --info shows a file's
// SAUCE record; --to converts many files into one folder, side by side. Paths are host paths.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/palette.h"
#include "canvas/canvas.h"
#include "canvas/picture.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/batch.h"
#include "files/sauce.h"
#include "pc/dos.h"
#include "hosts/headless/headless.h"
#include "pc/host_file.h"
#include "pc/safe_save.h"
#include "hosts/png.h"
#include "pc/vga.h"
#include "textgen/figlet.h"
#include "textgen/tdf_convert.h"
#include "ui/graphics.h"

namespace {
constexpr int UsageError = 2;
constexpr const char* Usage =
    "usage: ansimal-convert IN OUT\n"
    "       ansimal-convert --look editor|scene IN OUT.png\n"
    "       ansimal-convert --info IN\n"
    "       ansimal-convert [--font N] [--style S] FONT.tdf OUT.chr\n"
    "       ansimal-convert --to png|ans|txt --out-dir DIR [-j N] [--look editor|scene] IN...\n"
    "\n"
    "Reads the ANSI screen IN the way ansimal opens it and writes OUT by its extension:\n"
    "  .ans  an ANSI screen as ansimal saves it, with IN's SAUCE record\n"
    "  .txt  plain text, the characters without colours\n"
    "  .png  the whole picture as ansimal shows it, 640 pixels wide, 8 a row (30 rows at least)\n"
    "--look scene paints the .png in the sixteen VGA colours as the scene's viewers show\n"
    "pictures: bold in the bright foreground, blink in the bright background where IN's\n"
    "SAUCE record asks for iCE colours, plain otherwise; --look editor (the default) in\n"
    "ansimal's eight colours, where bold and blink do not show.\n"
    "A FIGlet font IN.flf with OUT.chr becomes a font module for the text generator.\n"
    "A TheDraw font file FONT.tdf with OUT.chr: its font N (from 1, the first by default)\n"
    "becomes a font module, outline fonts drawn in outline style S (1 to 19, 10 by default);\n"
    "a colour font gives its characters, its colours stay in the .tdf.\n"
    "--info prints the fields of IN's SAUCE record (title, author, group, date, ...);\n"
    "for a .tdf file the fonts it holds: number, name, kind, spacing and letters.\n"
    "--to converts every IN into DIR (made if missing) under IN's name with the new\n"
    "extension, N at a time (all cores by default); a file that fails gets one line on\n"
    "stderr and the others are still done. A link in DIR is replaced, never written through.\n"
    "Exit code 0 on success, 1 with a message on stderr when a file cannot be read or written,\n"
    "2 for arguments in none of these forms.\n";
constexpr const char* BatchKinds[] = {"png", "ans", "txt"};

constexpr int CanvasTopPx = 10;     // the canvas's first pixel row on the screen
constexpr int RowPx = 8;            // pixel rows of a cell row
constexpr size_t ChunkBytes = 65536;

uint8_t Chunk[ChunkBytes];  // the piece of IN being decoded
AnsiDecoder Decoder;        // IN's picture
Sauce InSauce;              // IN's SAUCE record, if it has a sound one
// --to: the files to convert, where each goes, and why one cannot go ("" when it can).
std::vector<std::string> BatchIn, BatchOut, BatchRefusal;
std::vector<bool> BatchOutNew;  // the output folder had no entry of that name
bool OutputIsNew = false;       // the file being converted is one of those
bool SceneLook = false;         // --look scene: a .png in the scene's sixteen colours
bool Batching = false;          // outputs replace a link in their folder, never write through it
}  // namespace

static std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

static std::string Extension(const std::string& path) {
  return Lower(std::filesystem::path(path).extension().string());
}

// One line, whatever the names in it hold.
static int Fail(const std::string& message) {
  std::fprintf(stderr, "ansimal-convert: %s\n", pc::PrintableName(message).c_str());
  return 1;
}

// A line on stderr about an output that was written all the same.
static void Warn(const std::string& message) {
  std::fprintf(stderr, "ansimal-convert: warning: %s\n", pc::PrintableName(message).c_str());
}

// Characters that no file holds as characters (other programs end the file or a row at them,
// or start a sequence): written as they are, as the editor's "OK" writes them, and named.
static void WarnUnstorable(const std::string& out) {
  std::string lost = UnstorableChars();
  if (lost.empty()) return;
  std::string names;
  for (char ch : lost) {
    char hex[8];
    std::snprintf(hex, sizeof hex, " %02Xh", static_cast<uint8_t>(ch));
    names += hex;
  }
  Warn(out + ": other programs read the characters" + names + " as the end of the file or a row, or as a sequence");
}

// The end of the open file, where a SAUCE record would be, and how many bytes before it are
// the picture.
static SauceFound ReadSauceTail(int fd, Sauce& s, uint64_t& pictureBytes) {
  s = Sauce{};  // each file of a batch starts without one
  pictureBytes = UINT64_MAX;
  struct stat st;
  if (fstat(fd, &st) != 0) return SauceFound::None;
  uint64_t size = static_cast<uint64_t>(st.st_size);
  std::string tail(SauceTailBytes(size), '\0');
  ssize_t got = pread(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size()));
  if (got < 0) return SauceFound::None;
  tail.resize(static_cast<size_t>(got));
  pictureBytes = SaucePictureBytes(tail, size);
  return ParseSauce(tail, size, s);
}

// A regular file only: a folder, FIFO or device would hang or read as nothing. The picture
// is decoded piece by piece, so the file's size does not matter.
static bool ReadAnsiFile(const std::string& path, std::string& error) {
  std::string reason;
  int fd = pc::OpenHostInput(path, reason);
  if (fd < 0) {
    error = "cannot read " + path + ": " + reason;
    return false;
  }
  uint64_t pictureBytes;
  ReadSauceTail(fd, InSauce, pictureBytes);
  StartAnsi(Decoder);
  ssize_t got = 0;
  for (uint64_t fed = 0; !Decoder.Done && fed < pictureBytes; fed += static_cast<uint64_t>(got)) {
    if (fed >= PictureBytesMost) {
      close(fd);
      error = "cannot read " + path + ": its picture has not ended after " + pc::SizeText(PictureBytesMost);
      return false;
    }
    uint64_t left = pictureBytes - fed;
    got = read(fd, Chunk, left < ChunkBytes ? static_cast<size_t>(left) : ChunkBytes);
    if (got < 0 && errno == EINTR) {
      got = 0;
      continue;
    }
    if (got <= 0) break;
    FeedAnsi(Decoder, Chunk, static_cast<size_t>(got));
  }
  if (got < 0) reason = pc::HostErrorReason(errno);
  close(fd);
  if (got < 0) {
    error = "cannot read " + path + ": " + reason;
    return false;
  }
  EndAnsi(Decoder);
  if (Decoder.TooManyRows)
    std::fprintf(stderr, "ansimal-convert: %s has more than %d rows; the first %d are converted\n", path.c_str(),
                 PictureMaxRows, PictureMaxRows);
  StoreAnsiPicture(Decoder);
  return true;
}

// Through the editor's safe save: a new file beside the old one, flushed and renamed over it
// with the old one's permissions, so a failure leaves the old output whole and the output may
// be the input itself. A batch's output known to be missing is saved without a look first.
static bool WriteBytes(const std::string& path, const std::string& bytes, std::string& error) {
  int e = OutputIsNew ? pc::HostSaveNewFile(path, bytes) : pc::HostSaveFile(path, bytes);
  if (e != pc::DosOk) error = "cannot write " + path + ": " + pc::SaveErrorReason(e);
  return e == pc::DosOk;
}

// The editor's screen set-up and colour table (or the scene's); the picture shown 30 rows at a
// time (the last screen overlapping the one before), each painted and its canvas rows cropped
// into place.
static bool WriteCanvasPng(const std::string& path, std::string& error) {
  SetGraphMode(1);
  if (SceneLook)
    LoadScenePalette();
  else
    LoadPalette();
  int rows = PictureHeight();
  std::vector<uint8_t> pixels(static_cast<size_t>(rows) * RowPx * pc::ScreenWidth);
  for (int first = 0; first < rows; first += ShownRows) {
    ShowRowsFrom(std::min(first, rows - ShownRows));
    if (SceneLook)
      PaintSceneRows(0, ShownRows - 1, SauceIceColours(InSauce));
    else
      RedrawRows(0, ShownRows - 1);
    std::memcpy(&pixels[static_cast<size_t>(ViewRow) * RowPx * pc::ScreenWidth], &pc::Vram[CanvasTopPx][0],
                static_cast<size_t>(ShownRows) * RowPx * pc::ScreenWidth);
  }
  std::string png;
  if (!pc::EncodeIndexedPng(pixels.data(), pc::ScreenWidth, rows * RowPx, png)) {
    error = "cannot write " + path + ": the PNG could not be made";
    return false;
  }
  return WriteBytes(path, png, error);
}

// Outline style and font number of a .tdf conversion, from --style and --font.
static int TdfStyle = DefaultOutlineStyle, TdfFontNumber = 1;

static int Convert(const std::string& in, const std::string& out) {
  std::string error;
  // Writing into a FIFO or device would wait or go nowhere; a folder is no file.
  if (!OutputIsNew && !pc::HostOutputAllowed(out, error, Batching)) return Fail("cannot write " + out + ": " + error);
  if (Extension(in) == ".flf" && Extension(out) == ".chr")
    return ConvertFigletFile(in, out, error) ? 0 : Fail(error);
  if (Extension(in) == ".tdf" && Extension(out) == ".chr")
    return ConvertTdfFile(in, TdfFontNumber, TdfStyle, out, error) ? 0 : Fail(error);
  std::string kind = Extension(out);
  if (kind != ".ans" && kind != ".txt" && kind != ".png")
    return Fail("cannot write " + out + ": the extension must be .ans, .txt or .png");
  static const bool started = (pc::headless::Start(), true);  // the reader's and painter's PC, once
  (void)started;
  CanvasReset();
  if (!ReadAnsiFile(in, error)) return Fail(error);
  bool ok = kind == ".ans"   ? WriteBytes(out, WithSauce(EncodeAnsi(), InSauce, WrittenRows()), error)
            : kind == ".txt" ? WriteBytes(out, EncodePlainText(), error)
                             : WriteCanvasPng(out, error);
  if (ok && kind != ".png") WarnUnstorable(out);
  return ok ? 0 : Fail(error);
}

static void PrintField(const char* name, const std::string& text) {
  std::printf("%s: %s\n", name, pc::PrintableName(text).c_str());
}

static void PrintSauce(const SauceFields& f) {
  PrintField("Title", f.Title);
  PrintField("Author", f.Author);
  PrintField("Group", f.Group);
  PrintField("Date", f.Date);
  std::printf("FileSize: %u\nDataType: %u\nFileType: %u\n", f.FileSize, f.DataType, f.FileType);
  for (int i = 0; i < 4; i++) std::printf("TInfo%d: %u\n", i + 1, f.TInfo[i]);
  std::printf("Comments: %u\nTFlags: 0x%02X\n", f.Comments, f.TFlags);
  PrintField("TInfoS", f.TInfoS);
  for (int i = 0; i < f.Comments; i++) PrintField("Comment", f.CommentLines[i]);
}

// The fonts of a TheDraw font file, one a line.
static int TdfInfo(const std::string& in) {
  static TdfFile file;
  std::string error;
  if (!ReadTdfHostFile(in, file, error)) return Fail(error);
  std::fputs(TdfListing(file).c_str(), stdout);
  return 0;
}

// The fields one a line, "Name: value"; a file without a sound record says so.
static int Info(const std::string& in) {
  if (Extension(in) == ".tdf") return TdfInfo(in);
  std::string reason;
  int fd = pc::OpenHostInput(in, reason);
  if (fd < 0) return Fail("cannot read " + in + ": " + reason);
  Sauce s;
  uint64_t pictureBytes;
  SauceFound found = ReadSauceTail(fd, s, pictureBytes);
  close(fd);
  if (found == SauceFound::None) std::printf("no SAUCE record\n");
  if (found == SauceFound::Damaged) std::printf("damaged SAUCE record, ignored\n");
  if (found != SauceFound::Valid) return 0;
  static SauceFields fields;
  ReadSauceFields(s, fields);
  PrintSauce(fields);
  return 0;
}

// --- Many files ---

// New files a worker writes before it hands them to its thread that flushes them together and
// puts them in place while the worker goes on: a sync per file would make the disk, not the
// conversion, set the pace. Measured with 2000 pictures, 32 keeps the workers of -j 8 busiest
// (each group's flush and links then overlap the others' conversions). While the group before
// is still being placed the worker writes on rather than wait for it, up to SyncGroupMost, so
// a slow disk makes fewer, larger groups. Each file stays open until placed, so two groups
// must fit in the process's limit of open files: under a low limit the groups are smaller.
constexpr size_t SyncGroupBest = 32, SyncGroupLargest = 256;
// Files a process needs open besides its groups: the standard streams, the input, a temporary
// file being made, the folder while it is tidied or flushed, and what the libraries hold.
constexpr size_t OtherOpenFiles = 16;
size_t SyncGroup = SyncGroupBest, SyncGroupMost = SyncGroupLargest;

static void FitGroupsToOpenFileLimit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  size_t room = limit.rlim_cur > OtherOpenFiles + 2 ? (limit.rlim_cur - OtherOpenFiles) / 2 : 1;
  SyncGroupMost = std::min(SyncGroupLargest, room);
  SyncGroup = std::min(SyncGroupBest, SyncGroupMost);
}

static size_t Report(const std::vector<pc::GroupedSaveFailure>& failures) {
  for (const pc::GroupedSaveFailure& f : failures)
    Fail("cannot write " + f.HostPath + ": " + pc::SaveErrorReason(f.Error));
  return failures.size();
}

static size_t FinishOutputs() { return Report(pc::FinishGroupedSaves()); }

static size_t ConvertBatchItem(size_t i) {
  size_t failed;
  if (!BatchRefusal[i].empty()) {
    failed = Fail(BatchRefusal[i]) != 0;
  } else {
    try {
      OutputIsNew = BatchOutNew[i];
      failed = Convert(BatchIn[i], BatchOut[i]) != 0;
    } catch (const std::exception& e) {
      failed = Fail(BatchIn[i] + ": " + e.what()) != 0;
    }
  }
  size_t pending = pc::GroupedSavesPending();
  bool handOver = pending >= SyncGroupMost || (pending >= SyncGroup && !pc::GroupedSavesPlacing());
  return handOver ? failed + Report(pc::PlaceGroupedSavesBehind()) : failed;
}

// The names the output folder holds: an output not among them needs no look before it is
// written. A folder that cannot be listed holds nothing known to be missing.
static std::set<std::string> NamesIn(const std::string& dir, bool& listed) {
  std::set<std::string> names;
  std::error_code e;
  std::filesystem::directory_iterator it(dir, e), end;
  for (; !e && it != end; it.increment(e)) names.insert(it->path().filename().string());
  listed = !e;
  return names;
}

// An input whose path ends without a file name has no output name either: say what it is.
static std::string NamelessInput(const std::string& in) {
  if (in.empty()) return "cannot read \"\": an empty name";
  std::error_code e;
  return "cannot read " + in + ": " + (std::filesystem::is_directory(in, e) ? "is a folder" : "names no file");
}

// Each input's output in the folder; a second input of the same name would overwrite the
// first one's output, so it is refused instead.
static void PlanBatch(const std::string& dir, const std::string& kind, const std::vector<std::string>& inputs) {
  bool listed = false;
  std::set<std::string> taken, there = NamesIn(dir, listed);
  for (const std::string& in : inputs) {
    std::filesystem::path name = std::filesystem::path(in).filename();
    std::filesystem::path path = std::filesystem::path(dir) / name;
    std::string out = path.replace_extension(kind).string();
    BatchIn.push_back(in);
    BatchOut.push_back(out);
    BatchOutNew.push_back(listed && there.count(path.filename().string()) == 0);
    if (name.empty()) BatchRefusal.push_back(NamelessInput(in));
    else BatchRefusal.push_back(taken.insert(out).second ? "" : "cannot write " + out + " for " + in +
                                                                 ": another input of that name goes there");
  }
}

constexpr long MostJobs = 4096;

// A whole number from 1 to most.
static bool ParseNumber(const char* text, long most, int& value) {
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(text, &end, 10);
  if (errno || end == text || *end || n < 1 || n > most) return false;
  value = static_cast<int>(n);
  return true;
}

static int Batch(int argc, char** argv) {
  std::string kind, dir;
  int jobs = AvailableCores();
  int k = 1;
  for (; k < argc && argv[k][0] == '-'; k++) {
    std::string option = argv[k];
    bool valued = option == "--to" || option == "--out-dir" || option == "-j";
    if (option == "--") {
      k++;
      break;
    }
    if (valued && k + 1 == argc) return Fail(option + " wants a value");
    if (option == "--to") {
      kind = argv[++k];
    } else if (option == "--out-dir") {
      dir = argv[++k];
    } else if (option.rfind("-j", 0) == 0) {
      if (!ParseNumber(option == "-j" ? argv[++k] : argv[k] + 2, MostJobs, jobs)) return Fail("-j wants a number of processes from 1 to " + std::to_string(MostJobs));
    } else {
      return Fail("unknown option " + option + " (see --help)");
    }
  }
  bool known = false;
  for (const char* b : BatchKinds) known = known || kind == b;
  if (!known) return Fail("--to wants png, ans or txt");
  if (dir.empty()) return Fail("--to wants --out-dir DIR");
  if (k == argc) return Fail("no files to convert");
  std::error_code e;
  bool there = std::filesystem::exists(std::filesystem::symlink_status(dir, e));
  if (there && !std::filesystem::is_directory(dir, e)) return Fail("cannot write into " + dir + ": not a folder");
  if (!there) std::filesystem::create_directory(dir, e);
  if (e || !std::filesystem::is_directory(dir, e)) return Fail("cannot write into " + dir + ": " + (e ? e.message() : "not a folder"));
  PlanBatch(dir, "." + kind, std::vector<std::string>(argv + k, argv + argc));
  FitGroupsToOpenFileLimit();
  pc::TidyFolderOncePerProcess(true);
  pc::GroupSavesPerProcess(true);
  pc::SaveOverLinksPerProcess(true);
  Batching = true;
  return RunBatch(BatchIn.size(), jobs, ConvertBatchItem, FinishOutputs) == 0 ? 0 : 1;
}

// Takes "--look NAME" (or "--look=NAME") out of the arguments before a "--", wherever it stands.
static bool TakeLook(int& argc, char** argv, std::string& error) {
  int kept = 1;
  bool options = true;
  for (int k = 1; k < argc; k++) {
    std::string a = argv[k];
    if (a == "--") options = false;
    if (!options || (a != "--look" && a.rfind("--look=", 0) != 0)) {
      argv[kept++] = argv[k];
      continue;
    }
    if (a == "--look" && k + 1 == argc) {
      error = "--look wants a value";
      return false;
    }
    std::string look = a == "--look" ? argv[++k] : a.substr(7);
    if (look != "editor" && look != "scene") {
      error = "--look wants editor or scene";
      return false;
    }
    SceneLook = look == "scene";
  }
  argc = kept;
  argv[argc] = nullptr;
  return true;
}

// An argument that looks like an option where IN belongs and is none of the tool's.
static bool LooksLikeOption(const char* arg) { return arg[0] == '-' && arg[1] != '\0'; }
static bool UnknownOption(const char* arg) { return LooksLikeOption(arg) && std::strcmp(arg, "--info") != 0; }

// The option among IN and OUT (or after --info) that is none of the tool's; nullptr if none is.
static const char* UnknownOptionIn(int argc, char** argv) {
  if (argc > 1 && UnknownOption(argv[1])) return argv[1];
  if (argc > 2 && LooksLikeOption(argv[2])) return argv[2];
  return nullptr;
}

// Usage errors exit 2, as the editor's do; the usage names what was wrong.
static int UsageFailure(int argc, char** argv) {
  std::fputs(Usage, stderr);
  if (const char* option = UnknownOptionIn(argc, argv))
    std::fprintf(stderr, "\nansimal-convert: unknown option %s\n", pc::PrintableName(option).c_str());
  else if (argc > 3 && std::strcmp(argv[1], "--info") == 0)
    std::fprintf(stderr, "\nansimal-convert: --info reads one IN, not also %s\n", pc::PrintableName(argv[3]).c_str());
  else if (argc > 3)
    std::fprintf(stderr, "\nansimal-convert: one IN and one OUT, not also %s\n", pc::PrintableName(argv[3]).c_str());
  return UsageError;
}

int main(int argc, char** argv) {
  std::string lookError;
  if (!TakeLook(argc, argv, lookError)) return Fail(lookError);
  if (argc > 1 && (std::strcmp(argv[1], "--to") == 0 || std::strcmp(argv[1], "--out-dir") == 0 ||
                   std::strncmp(argv[1], "-j", 2) == 0))
    return Batch(argc, argv);
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(Usage, stdout);
    return 0;
  }
  int first = 1;  // --font N and --style S, for a .tdf conversion
  for (; first + 1 < argc && (std::strcmp(argv[first], "--font") == 0 || std::strcmp(argv[first], "--style") == 0); first += 2) {
    bool font = argv[first][2] == 'f';
    if (!ParseNumber(argv[first + 1], font ? TdfFontsMax : OutlineStyles, font ? TdfFontNumber : TdfStyle))
      return Fail(std::string(argv[first]) + (font ? " wants a font number from 1" : " wants an outline style from 1 to 19"));
  }
  argc -= first - 1;
  argv += first - 1;
  if (argc != 3 || UnknownOptionIn(argc, argv)) return UsageFailure(argc, argv);
  if (first > 1 && (Extension(argv[1]) != ".tdf" || Extension(argv[2]) != ".chr"))
    return Fail("--font and --style choose what a TheDraw font file FONT.tdf gives to OUT.chr");
  // Whatever the library throws (a full memory, a file system error) still ends in one line.
  try {
    if (std::strcmp(argv[1], "--info") == 0) return Info(argv[2]);
    return Convert(argv[1], argv[2]);
  } catch (const std::exception& e) {
    return Fail(std::string(argv[1]) + ": " + e.what());
  }
}
