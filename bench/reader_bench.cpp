// The ANSI reader on files of garbage, read through ReadAnsi from a file on the host: time per
// MB and how far the peak memory rises. Uniform random bytes end the picture within a few kB
// (rows fill, 1Ah comes soon), so the time stays that of a small file; random escape sequences
// that never place a character are read to the very end. Either must take time linear in what
// is read and no memory beyond the reader's fixed chunk: the rise in peak RSS stays at 0.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "files/ansi_reader.h"
#include "pc/dos.h"
#include "hosts/headless/headless.h"

namespace {

constexpr size_t MB = 1 << 20;
constexpr uint8_t Esc = 0x1B, Cr = 0x0D, Lf = 0x0A, EndOfFile = 0x1A;
constexpr char GarbageName[] = "GARBAGE.ANS";

long PeakRssKb() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// An escape sequence of random parameters, huge numbers among them, and a random final byte
// that is never a line end or the end byte, so no character is ever placed.
void AppendRandomSequence(std::mt19937_64& random, std::string& out) {
  static const char ParamBytes[] = "0123456789;";
  out += static_cast<char>(Esc);
  out += '[';
  int params = static_cast<int>(random() % 16);
  if (random() % 8 == 0) params += 40;
  for (int k = 0; k < params; k++) out += ParamBytes[random() % (sizeof ParamBytes - 1)];
  uint8_t final = 0;
  do {
    uint64_t r = random();
    final = r % 3 == 0 ? 'm' : r % 3 == 1 ? 'C' : static_cast<uint8_t>(r >> 8);
  } while (final == Cr || final == Lf || final == EndOfFile || (final >= '0' && final <= '9') || final == ';');
  out += static_cast<char>(final);
}

// The file written about a megabyte at a time, so making it does not raise the peak memory
// itself; sequences are never cut, so the file ends after a whole one.
std::string WriteGarbage(const std::string& folder, size_t megabytes, bool sequences) {
  std::string path = folder + "/" + GarbageName;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return std::string();
  std::mt19937_64 random(1989);
  std::string piece;
  for (size_t written = 0; written < megabytes * MB; written += piece.size()) {
    piece.clear();
    while (piece.size() < MB) {
      if (sequences) AppendRandomSequence(random, piece);
      else piece += static_cast<char>(random());
    }
    std::fwrite(piece.data(), 1, piece.size(), f);
  }
  return std::fclose(f) == 0 ? path : std::string();
}

void ReadGarbage(benchmark::State& state, bool sequences) {
  size_t megabytes = static_cast<size_t>(state.range(0));
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp ? tmp : "/tmp") + "/ansimal-bench-XXXXXX";
  if (!mkdtemp(folder.data()) || WriteGarbage(folder, megabytes, sequences).empty()) {
    state.SkipWithError("cannot write the garbage file");
    return;
  }
  pc::headless::Start();
  pc::DosMapDrive('D', folder);
  const std::string dosName = std::string("D:\\") + GarbageName;
  long rssBefore = PeakRssKb();
  double seconds = 0;
  int error = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    error = ReadAnsi(dosName);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  long rssAfter = PeakRssKb();
  std::filesystem::remove_all(folder);
  if (error != pc::DosOk) {
    state.SkipWithError("ReadAnsi failed");
    return;
  }
  double reads = static_cast<double>(state.iterations());
  state.counters["file_MB"] = static_cast<double>(megabytes);
  state.counters["ms_per_MB"] = 1000 * seconds / reads / static_cast<double>(megabytes);
  state.counters["peak_rss_rise_kB"] = static_cast<double>(rssAfter - rssBefore);
}

void BM_ReadRandomBytes(benchmark::State& state) { ReadGarbage(state, false); }
void BM_ReadRandomSequences(benchmark::State& state) { ReadGarbage(state, true); }

}  // namespace

BENCHMARK(BM_ReadRandomBytes)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRandomSequences)->Arg(25)->Arg(100)->Iterations(2)->Unit(benchmark::kMillisecond);
