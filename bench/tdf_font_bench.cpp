// The text generator with TheDraw fonts: choosing a file of 34 fonts (outline, block and colour,
// every letter, glyphs of the font editor's largest size, 30 x 12) read whole and indexed, its
// last font made current, and 48 letters stamped from it, as a typed text of the dialog's
// length would be. The goal is 5 ms for all of it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "hosts/headless/headless.h"
#include "pc/dos.h"
#include "support/tdf_builder.h"
#include "textgen/font_module.h"
#include "textgen/tdf_glyphs.h"

namespace {

constexpr char FileName[] = "FONTS.TDF";
constexpr int Fonts = 34, TextLength = 48;
constexpr int GlyphCols = 30, GlyphRows = 12;

// Every letter a 30 x 12 glyph; a colour font's cells take two bytes, so its glyphs are half as
// wide to stay within the 64 kB a font's data may hold.
std::string FullFont(uint8_t kind) {
  int cols = kind == tdf::Colour ? GlyphCols / 2 : GlyphCols;
  std::string line = kind == tdf::Outline ? "@EAAF" + std::string(cols - 5, 'O')
                     : kind == tdf::Colour ? tdf::Coloured(std::string(cols, '\xDB'), 0x4E)
                                           : std::string(cols, '\xDB');
  std::vector<std::pair<char, std::string>> glyphs;
  for (int letter = 33; letter <= 126; letter++)
    glyphs.push_back({static_cast<char>(letter), tdf::Glyph(cols, GlyphRows, std::vector<std::string>(GlyphRows, line))});
  std::string bytes = tdf::FontBytes({"FONT", kind, 1, glyphs}, false);
  return bytes;
}

std::string Collection() {
  std::string file = "\x13TheDraw FONTS file\x1A";
  for (int n = 0; n < Fonts; n++) file += FullFont(static_cast<uint8_t>(n % 3));
  return file;
}

void BM_ChooseTdfFileAndStamp48Letters(benchmark::State& state) {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp ? tmp : "/tmp") + "/ansimal-bench-XXXXXX";
  std::string bytes = Collection();
  FILE* f = mkdtemp(folder.data()) ? std::fopen((folder + "/" + FileName).c_str(), "wb") : nullptr;
  bool made = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) made = false;
  if (!made) {
    state.SkipWithError("cannot write the font file");
    return;
  }
  pc::headless::Start();
  pc::DosMapDrive('D', folder);
  CanvasReset();
  const std::string dosName = std::string("D:\\") + FileName;
  bool right = true;
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    TdfGlyphsReset();
    TdfLoadResult r = LoadTdfFontFile(dosName);
    right = right && r.What == TdfLoad::Done && !r.Damaged;
    while (NextTdfFont()) {
    }
    TextGenX = 0;
    for (int k = 0; k < TextLength; k++)
      PutTdfGlyph(static_cast<uint8_t>('A' + k % 26), TextGenX, 0, CanvasCols, ShownRows, GlyphStamp);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::filesystem::remove_all(folder);
  if (!right) {
    state.SkipWithError("the font file was not read as it should be");
    return;
  }
  state.counters["ms_per_choice"] = 1000 * seconds / static_cast<double>(state.iterations());
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

BENCHMARK(BM_ChooseTdfFileAndStamp48Letters)->Unit(benchmark::kMillisecond);
