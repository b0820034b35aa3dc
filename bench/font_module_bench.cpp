// The text generator's font module reading: choosing the largest module it takes (a module read
// once, up to its limit), of canvas-sized glyphs or of nothing but line ends (the most lines to
// index), and stamping the preview's seven letters from it; and choosing a 2 GB module, which
// is refused after its first megabyte. Each must stay well within one retrace, so the editor
// answers at every moment; the counters give the share of a retrace.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "canvas/canvas.h"
#include "pc/dos.h"
#include "hosts/headless/headless.h"
#include "textgen/font_module.h"

namespace {

constexpr double RetraceMs = 1000.0 / 70;
constexpr char ModuleName[] = "FONT.CHR";
constexpr off_t HugeBytes = off_t{2} << 30;

enum class Module { Glyphs, LineEnds, Huge };

// Glyphs of 30 rows of 80 cells for every code a line can hold, as far as the limit allows,
// the rest one long line: the largest module the text generator takes.
std::string LargestModule() {
  std::string text = "Largest module\r\n";
  const std::string row = std::string(80, '#') + "\r\n";
  for (int code = 0; code < 256; code++) {
    if (code == '\r' || code == '\n' || code == 0x1A) continue;
    std::string glyph = std::string{'>', static_cast<char>(code)} + "\r\n80\r\n30\r\n";
    for (int r = 0; r < 30; r++) glyph += row;
    if (text.size() + glyph.size() > FontModuleBytesMax) break;
    text += glyph;
  }
  return text + std::string(FontModuleBytesMax - text.size(), ';');
}

std::string Scratch() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp ? tmp : "/tmp") + "/ansimal-bench-XXXXXX";
  return mkdtemp(folder.data()) ? folder : std::string();
}

void ChooseModule(benchmark::State& state, Module kind) {
  bool huge = kind == Module::Huge;
  std::string folder = Scratch();
  std::string path = folder + "/" + ModuleName;
  FILE* f = folder.empty() ? nullptr : std::fopen(path.c_str(), "wb");
  std::string text = kind == Module::Glyphs     ? LargestModule()
                     : kind == Module::LineEnds ? std::string(FontModuleBytesMax, '\n')
                                                : std::string(">A\r\n1\r\n1\r\nA\r\n");
  bool made = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (f && std::fclose(f) != 0) made = false;
  if (!made || (huge && truncate(path.c_str(), HugeBytes) != 0)) {
    state.SkipWithError("cannot write the module");
    return;
  }
  pc::headless::Start();
  pc::DosMapDrive('D', folder);
  CanvasReset();
  const std::string dosName = std::string("D:\\") + ModuleName;
  int expected = huge ? pc::DosNotEnoughMemory : pc::DosOk;
  double seconds = 0;
  bool right = true;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    FontModuleReset();
    right = right && LoadFontModule(dosName) == expected;
    if (!huge) {
      FontPath = dosName;
      for (uint8_t letter = 'A'; letter <= 'G'; letter++) PutGlyph(letter, TextGenX, 0, CanvasCols, ShownRows, GlyphStamp);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::filesystem::remove_all(folder);
  if (!right) {
    state.SkipWithError("the module was not read as it should be");
    return;
  }
  double ms = 1000 * seconds / static_cast<double>(state.iterations());
  state.counters["ms_per_choice"] = ms;
  state.counters["retrace_percent"] = 100 * ms / RetraceMs;
}

void BM_ChooseFontModuleOfLargestGlyphs(benchmark::State& state) { ChooseModule(state, Module::Glyphs); }
void BM_ChooseFontModuleOfLineEnds(benchmark::State& state) { ChooseModule(state, Module::LineEnds); }
void BM_RefuseTwoGigabyteFontModule(benchmark::State& state) { ChooseModule(state, Module::Huge); }

}  // namespace

BENCHMARK(BM_ChooseFontModuleOfLargestGlyphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooseFontModuleOfLineEnds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseTwoGigabyteFontModule)->Unit(benchmark::kMillisecond);
