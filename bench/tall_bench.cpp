// A picture of 9,999 rows and about 4 MB: opened through ReadAnsi and shown (its first 30 rows
// painted), against a memchr over the same bytes, the floor of any reading; and page scrolls
// through it, the exchange of rows between the store and the canvas planes against the repaint
// each needs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/program.h"
#include "canvas/canvas.h"
#include "canvas/picture.h"
#include "files/ansi_reader.h"
#include "hosts/headless/headless.h"
#include "pc/dos.h"

namespace {

constexpr char TallName[] = "TALL.ANS";
constexpr double RetraceUs = 1e6 / 70;

// Four cells of five with a colour code of their own: about 400 bytes a row.
std::string TallFile() {
  std::string out;
  for (int y = 0; y < PictureMaxRows; y++) {
    for (int x = 0; x < ShownCols; x++) {
      if (x % 5 != 0) out += "\x1B[3" + std::to_string(1 + (x + y) % 7) + "m";
      out += static_cast<char>('A' + (x * 7 + y) % 26);
    }
    out += "\r\n";
  }
  return out;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct TallFolder {
  std::string dir, bytes;
  TallFolder() {
    const char* tmp = std::getenv("TMPDIR");
    dir = std::string(tmp ? tmp : "/tmp") + "/ansimal-bench-XXXXXX";
    if (!mkdtemp(dir.data())) dir.clear();
    bytes = TallFile();
    FILE* f = dir.empty() ? nullptr : std::fopen((dir + "/" + TallName).c_str(), "wb");
    if (f) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  ~TallFolder() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

void StartWithTallDrive(const TallFolder& folder) {
  pc::headless::Start();
  StartUp();
  pc::DosMapDrive('D', folder.dir);
}

void BM_OpenAndShowTallPicture(benchmark::State& state) {
  TallFolder folder;
  StartWithTallDrive(folder);
  const std::string dosName = std::string("D:\\") + TallName;
  double openMs = 0, memchrMs = 0;
  int error = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    error = ReadAnsi(dosName);
    RedrawRows(0, ShownRows - 1);
    auto read = std::chrono::steady_clock::now();
    const void* found = std::memchr(folder.bytes.data(), 0x1A, folder.bytes.size());
    benchmark::DoNotOptimize(found);
    openMs += Ms(read - start);
    memchrMs += Ms(std::chrono::steady_clock::now() - read);
  }
  if (error != pc::DosOk || PictureHeight() != PictureMaxRows) {
    state.SkipWithError("the tall picture did not open whole");
    return;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["file_MB"] = static_cast<double>(folder.bytes.size()) / (1 << 20);
  state.counters["rows"] = PictureHeight();
  state.counters["open_ms"] = openMs / n;
  state.counters["memchr_ms"] = memchrMs / n;
  state.counters["reader_vs_memchr"] = openMs / memchrMs;
}
BENCHMARK(BM_OpenAndShowTallPicture)->Iterations(10)->Unit(benchmark::kMillisecond);

// PgDn through the whole picture and back: the rows exchanged, then the canvas repainted, each
// timed on its own.
void BM_PageScrollTallPicture(benchmark::State& state) {
  TallFolder folder;
  StartWithTallDrive(folder);
  ReadAnsi(std::string("D:\\") + TallName);
  double exchangeUs = 0, repaintUs = 0;
  int step = ShownRows;
  for (auto _ : state) {
    int next = ViewRow + step;
    if (next + ShownRows > PictureHeight() || next < 0) {
      step = -step;
      next = ViewRow + step;
    }
    auto start = std::chrono::steady_clock::now();
    ShowRowsFrom(next);
    auto exchanged = std::chrono::steady_clock::now();
    RedrawRows(0, ShownRows - 1);
    auto painted = std::chrono::steady_clock::now();
    exchangeUs += Ms(exchanged - start) * 1000;
    repaintUs += Ms(painted - exchanged) * 1000;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["exchange_us"] = exchangeUs / n;
  state.counters["repaint_us"] = repaintUs / n;
  state.counters["exchange_retrace_percent"] = 100 * exchangeUs / n / RetraceUs;
}
BENCHMARK(BM_PageScrollTallPicture)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
