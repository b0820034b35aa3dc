// make_seeds OUT [FONT.flf|FONT.tdf ...]: writes the seed corpora of the fuzz targets into
// OUT/<target>/: ANSI screens of our own writer and the reader's hard cases (huge numbers,
// unfinished sequences, NUL, 1Ah, a 100 kB line); font modules with 255 x 255 glyphs and broken
// ones, and each FIGlet font given converted; the FIGlet fonts themselves and broken ones;
// TheDraw font files of every kind, the largest glyphs, 34 fonts, damaged ones, and those given.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "files/ansi_writer.h"
#include "joint/protocol.h"
#include "hosts/headless/headless.h"
#include "support/tdf_builder.h"
#include "textgen/figlet.h"

namespace fs = std::filesystem;

namespace {

constexpr int ColourCount = 8;
constexpr int MaxByte = 255;
constexpr size_t LongLineBytes = 100 * 1000;

fs::path Out;
int Written = 0;

// Folders are made on demand and a seed of the same name is overwritten, so a second run into the
// same OUT renews the files. Binary mode keeps the CR, LF and 1Ah bytes exactly as given.
void Seed(const char* target, const std::string& name, const std::string& bytes) {
  fs::create_directories(Out / target);
  std::ofstream(Out / target / name, std::ios::binary | std::ios::trunc) << bytes;
  Written++;
}

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; i++) out += s;
  return out;
}

std::string Esc(const std::string& rest) { return "\x1B" + rest; }

// --- ANSI screens ---

// The whole canvas in every colour pair and every character, saved by the writer.
std::string WrittenScreen() {
  CanvasReset();
  for (int x = 0; x < ShownCols; x++)
    for (int y = 0; y < ShownRows; y++) {
      // Codes run on from one row to the next and start again at 0 after 255. The fore colour
      // changes by column and the back colour by row, so any eight columns by eight rows hold all
      // 64 pairs.
      CharPlane[x][y] = static_cast<uint8_t>((x + y * ShownCols) % (MaxByte + 1));
      ForePlane[x][y] = static_cast<uint8_t>(x % ColourCount);
      BackPlane[x][y] = static_cast<uint8_t>(y % ColourCount);
    }
  return EncodeAnsi();
}

// Bold and blink in every order from one to the next, so the writer's resets are in the seeds.
std::string WrittenBright() {
  // Read as a ring, the 16 entries hold each ordered pair of the values 0 to 3 once, staying the
  // same included: 0 0, 0 1, 1 1, 1 2 and so on, with 1 back to 0 at the wrap. Changing one entry
  // loses a transition.
  constexpr uint8_t Walk[16] = {0, 0, 1, 1, 2, 2, 3, 3, 0, 2, 0, 3, 1, 3, 2, 1};
  CanvasReset();
  for (int x = 0; x < ShownCols; x++) {
    CharPlane[x][0] = static_cast<uint8_t>('a' + x % 26);
    ForePlane[x][0] = static_cast<uint8_t>(x % ColourCount);
    AttrPlane[x][0] = Walk[x % 16];
  }
  return EncodeAnsi();
}

std::string WrittenSketch() {
  CanvasReset();
  const std::string words[] = {"ansimal", "fuzz", "seed"};
  for (int y = 0; y < 3; y++)
    for (size_t x = 0; x < words[y].size(); x++) {
      // Word y starts in column y of row 2 * y, so "fuzz" begins at column 1, row 2. The writer
      // thus meets indents and rows left as the reset made them.
      CharPlane[x + y][y * 2] = static_cast<uint8_t>(words[y][x]);
      ForePlane[x + y][y * 2] = static_cast<uint8_t>(y + 1);
      BackPlane[x + y][y * 2] = static_cast<uint8_t>(y);
    }
  return EncodeAnsi();
}

// A SAUCE record with its comment count and every other field filled in, the size 0.
std::string SauceRecord(int comments) {
  // The pieces add up to the 128 bytes of a SAUCE record: 90 here, 14 numeric bytes, the comment
  // count, a flag byte and 22 bytes of filler.
  std::string r = "SAUCE00" + Repeat("T", 35) + Repeat("A", 20) + Repeat("G", 20) + "19950901";
  // The length is given because the bytes include NULs, at which a plain literal would end. 50h
  // and 19h are the low bytes of the width 80 and the height 25.
  r += std::string("\0\0\0\0\x01\x01\x50\0\x19\0\0\0\0\0", 14);
  r += static_cast<char>(comments);
  r += '\x01';
  return r + Repeat("I", 22);
}

void AnsiSeeds() {
  const char* t = "ansi_reader_fuzz";
  Seed(t, "written_screen.ans", WrittenScreen());
  Seed(t, "written_sketch.ans", WrittenSketch());
  Seed(t, "written_bright.ans", WrittenBright());
  Seed(t, "attribute_codes.ans", Esc("[1;5;31mA") + Esc("[22mB") + Esc("[25mC\r\n") + Esc("[5;1mD") + Esc("[mE"));
  Seed(t, "huge_colour.ans", Esc("[99999999999;7m") + "A" + Esc("[99999999999;31;44mB"));
  // 4294967296 is 2 to the 32nd, which a 32-bit count would wrap to 0; the count before it is
  // larger still, but no multiple of that.
  Seed(t, "huge_forward.ans", "A" + Esc("[99999999999C") + "B" + Esc("[4294967296C") + "C");
  Seed(t, "many_params.ans", Esc("[" + Repeat("31;", 5000) + "42m") + "X");
  Seed(t, "unfinished.ans", "A" + Esc("[31;") + "\r\n" + Esc("[") + "\r\n" + Esc("") + "\r\nB" + Esc("[1;3"));
  Seed(t, "lone_escapes.ans", Esc("") + Esc("x") + Esc(Esc("[")) + "\n" + Esc("\r") + Esc("[\n"));
  // Both literals carry their lengths, or the strings would stop at the first NUL.
  Seed(t, "nul_bytes.ans", std::string("\0A\0", 3) + Esc(std::string("[\0m", 3)) + std::string(1, '\0'));
  Seed(t, "end_byte.ans", "AB\x1A" + Esc("[31mafter"));
  // The literal is split after \x1A since a hex escape takes every hex digit that follows, and the
  // 1 would join it. "COMNT" below is split off for its C.
  Seed(t, "end_in_sequence.ans", Esc("[3\x1A" "1m") + "C");
  Seed(t, "long_line.ans", Repeat("X", LongLineBytes) + "\r\nY");
  Seed(t, "line_ends.ans", "a\rb\nc\r\nd\n\re" + Repeat("\r\n", 40) + "f");
  // One row more than the screen shows, each filled to the last column before its CR LF, so a wrap
  // at the edge and the line end come together.
  Seed(t, "full_rows.ans", Repeat(std::string(ShownCols, '#') + "\r\n", ShownRows + 1));
  Seed(t, "sauce.ans", WrittenScreen() + "\x1A" + SauceRecord(0));
  // The comment block is "COMNT" and two lines of 64 bytes, matching the count of 2 in the record.
  Seed(t, "sauce_comments.ans", "Hi\x1A" "COMNT" + Repeat("z", 2 * 64) + SauceRecord(2));
}

// --- Font modules ---

std::string Glyph(char code, const std::string& width, const std::string& height, int rows, size_t rowLength) {
  // Width and height are texts, so that forms such as "$FF" or "-1" can be written, and rows is
  // separate from height, so that a module can promise more rows than it holds.
  std::string g = std::string(1, '>') + code + "\r\n" + width + "\r\n" + height + "\r\n";
  for (int r = 0; r < rows; r++) g += std::string(rowLength, static_cast<char>('a' + r % 26)) + "\r\n";
  return g;
}

void ModuleSeeds() {
  const char* t = "font_module_fuzz";
  Seed(t, "glyph_255.chr", "Font module\r\n" + Glyph('A', "255", "255", MaxByte, MaxByte));
  // "$FF" and "-1" both stand for 255 when numbers are taken modulo 256.
  Seed(t, "glyph_255_ff.chr", Glyph('\xFF', "$FF", "-1", MaxByte, MaxByte) + Glyph('B', "255", "1", 1, MaxByte));
  Seed(t, "few_glyphs.chr", Glyph('A', "2", "2", 2, 2) + Glyph(' ', "1", "0", 0, 0) + Glyph('B', "3", "1", 1, 3));
  Seed(t, "ends_inside.chr", Glyph('A', "255", "255", 3, 10));
  // The width 300 is 44 modulo 256, while the rows really are 300 characters long.
  Seed(t, "long_rows.chr", Glyph('A', "300", "2", 2, 300));
  // The glyph B lies behind the 1Ah, where the file has ended for a reader, and A has one of its
  // two rows.
  Seed(t, "end_byte.chr", Glyph('A', "2", "2", 1, 2) + "\x1A" + Glyph('B', "2", "2", 2, 2));
  Seed(t, "line_ends.chr", ">A\r3\r2\rabc\rdef\r>B\n1\n1\nx\n>C");
  // The 13 bytes are a whole glyph whose code and only row are NUL; the length keeps them in the
  // string.
  Seed(t, "nul_bytes.chr", std::string(">\0\r\n1\r\n1\r\n\0\r\n", 13) + Glyph('A', "1", "1", 1, 1));
}

// --- FIGlet fonts ---

// A font of height rows per glyph with every required and German character, then code tags.
std::string FigletFont(int height, const std::string& tags) {
  std::string flf = "flf2a$ " + std::to_string(height) + " 1 10 0 1\r\nmade for the fuzzer\r\n";
  // 95 characters from space to "~" and 7 German ones make 102 glyphs. A row ends in "@" and the
  // last row of a glyph in "@@", which is how FIGlet marks the end.
  for (int glyph = 0; glyph < 126 - 32 + 1 + 7; glyph++)
    for (int r = 0; r < height; r++) flf += std::string(1, static_cast<char>('!' + glyph % 90)) + "$@" + (r + 1 == height ? "@\n" : "\n");
  return flf + tags;
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FigletSeeds(int fontCount, char** fonts) {
  const char* t = "figlet_fuzz";
  // The code tags are decimal, hex, negative, too large for 32 bits, and octal (0777 is 511).
  Seed(t, "tiny.flf", FigletFont(1, "196\nA@@\n0x100  Unicode\nB@@\n-1\nC@@\n99999999999\nD@@\n0777\nE@@\n"));
  Seed(t, "tall.flf", FigletFont(255, ""));
  // The first row is one character in three UTF-8 bytes, so bytes and columns differ.
  Seed(t, "utf8.flf", FigletFont(2, "0x2591\n\xE2\x96\x91@\n\xC3\xA4@@\n"));
  // Header and comment take 40 bytes and each glyph 13, so 400 bytes end 9 bytes into the 28th
  // glyph.
  Seed(t, "truncated.flf", FigletFont(3, "").substr(0, 400));
  Seed(t, "bad_header.flf", "flf2a$ 99999999999 1 10 0 99999999999\n");
  Seed(t, "no_numbers.flf", "flf2a\xC3\xA4\n");
  for (int i = 0; i < fontCount; i++) {
    fs::path font = fonts[i];
    std::string bytes = FileBytes(font);
    // A file that can't be opened also reads as empty, and is passed over like an empty one.
    if (bytes.empty()) continue;
    Seed(t, font.filename().string(), bytes);
    // name.flf becomes name.chr among the font module seeds. The converter writes the file itself,
    // so the folder and the count are seen to here and not by Seed; a failed conversion is
    // reported and the loop goes on.
    fs::path module = Out / "font_module_fuzz" / font.stem().concat(".chr");
    fs::create_directories(module.parent_path());
    std::string error;
    if (ConvertFigletFile(font.string(), module.string(), error)) Written++;
    else std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
  }
}

// --- TheDraw fonts ---

// Every kind with the control bytes in their places: '&' ending a line, 0Dh, 00h and '&' as
// colour attributes, the hard blank FFh, outline letters of every style place.
std::vector<tdf::Font> TdfKinds() {
  // The eight bytes are four pairs of code and colour: c with 0Dh, d with 00h, e with "&", FFh
  // with 8Fh. As colours these control bytes must not end a line or the glyph; the "&" added last
  // has no colour byte.
  std::string colourCells = tdf::Coloured("ab", 0x1E) + std::string("c\x0D" "d\x00" "e&\xFF\x8F", 8) + "&";
  return {
      {"UMRISS", tdf::Outline, 3, {{'A', tdf::Glyph(19, 2, {"@ABCDEFGHIJKLMNOPQ", "xyz&"})}, {'B', tdf::Glyph(2, 1, {"EF"})}}},
      {"BLOCK", tdf::Block, 0, {{'A', tdf::Glyph(3, 2, {"\xDB\xDC\xFF", "", "\xDF&"})}, {'~', tdf::Glyph(1, 1, {"~"})}}},
      {"FARBE", tdf::Colour, 40, {{'A', tdf::Glyph(5, 3, {colourCells, tdf::Coloured("xy", 0x07)})}}},
  };
}

void TdfSeeds(int fileCount, char** files) {
  const char* t = "tdf_font_fuzz";
  std::string three = tdf::File(TdfKinds());
  Seed(t, "kinds.tdf", three);
  std::vector<std::string> largest(30, std::string(80, '#'));
  // A fills the limits of 80 cells and 30 lines; B has a line of 81 cells, one too many, although
  // its stated size is in range.
  Seed(t, "largest.tdf", tdf::File({{"GROSS", tdf::Block, 1, {{'A', tdf::Glyph(80, 30, largest)},
                                                              {'B', tdf::Glyph(30, 12, {std::string(81, '#')})}}}}));
  std::vector<tdf::Font> many;
  for (int n = 0; n < 34; n++) many.push_back(TdfKinds()[n % 3]);
  Seed(t, "many.tdf", tdf::File(many));
  Seed(t, "trailers.tdf", three + "\x1ASAUCE00" + Repeat(" ", 120));
  // The signature is 20 bytes long, so the NUL lands between it and the first font's header.
  Seed(t, "stray_nul.tdf", three.substr(0, 20) + '\0' + three.substr(20));
  // The last font's block now runs 7 bytes past the end of the file, while the fonts before it
  // stay whole.
  Seed(t, "cut.tdf", three.substr(0, three.size() - 7));
  std::string shared = tdf::File({TdfKinds()[0]});
  // The table of 94 letter offsets starts 25 bytes into the font header, low byte first. With all
  // of them 0, every letter shares the glyph at the start of the block.
  for (int i = 0; i < 94; i++) shared[20 + 25 + 2 * i] = shared[20 + 26 + 2 * i] = '\0';
  Seed(t, "shared.tdf", shared);
  for (int i = 0; i < fileCount; i++) {
    std::string bytes = FileBytes(files[i]);
    if (!bytes.empty()) Seed(t, fs::path(files[i]).filename().string(), bytes);
  }
}

}  // namespace

// One of each message, a frame of several, and near misses.
void ProtocolSeeds() {
  const char* t = "protocol_fuzz";
  Seed(t, "join", joint::Encode(joint::Join{"geheim", "0123456789abcdef", 7}));
  Seed(t, "change", joint::Encode(joint::Change{3, {{0, 0, 'A', 7, 0, 0}, {79, 9998, 0xDB, 1, 4, 3}}}));
  Seed(t, "cursor", joint::Encode(joint::Cursor{12, 40}));
  Seed(t, "welcome", joint::Encode(joint::Welcome{5, 2, 3, 2, 2, {{0, 0, 'a', 1, 2, 0}, {1, 0, 'b', 3, 4, 1},
                                                                   {0, 1, ' ', 0, 0, 0}, {1, 1, 0xFF, 7, 7, 2}}}));
  std::string ordered = joint::Encode(joint::Ordered{9, "00000000000000ab", 4, {{5, 5, 'x', 2, 3, 0}}});
  Seed(t, "ordered", ordered);
  Seed(t, "frame", ordered + "\n" + joint::Encode(joint::OtherCursor{2, 3, 4, false}) + "\n" +
                       joint::Encode(joint::OtherCursor{2, 0, 0, true}) + "\n" + joint::Encode(joint::Members{3}));
  // Written as text and not by Encode, since the second cell has 80 in its first place, where the
  // change seed goes up to 79.
  Seed(t, "near", "change 1 2 0 0 65 7 0 0 80 0 65 7 0 0");
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: make_seeds OUT [FONT.flf|FONT.tdf ...]\n", stderr);
    return 1;
  }
  Out = argv[1];
  pc::headless::Start();
  AnsiSeeds();
  ModuleSeeds();
  ProtocolSeeds();
  std::vector<char*> flf, tdfs;
  // Only the exact extension ".tdf" chooses the TheDraw list; every other argument is taken for a
  // FIGlet font.
  for (int i = 2; i < argc; i++) (fs::path(argv[i]).extension() == ".tdf" ? tdfs : flf).push_back(argv[i]);
  FigletSeeds(static_cast<int>(flf.size()), flf.data());
  TdfSeeds(static_cast<int>(tdfs.size()), tdfs.data());
  std::printf("make_seeds: %d seeds in %s\n", Written, Out.string().c_str());
  return 0;
}
