// The undo history's costs beside a canvas redraw: taking back and doing again a step that
// changed every cell, the recording around a key that changes nothing (paid on every key), and
// the bytes the history holds for 1,000 typed characters.
#include <benchmark/benchmark.h>

#include <string>

#include "app/main_loop.h"
#include "app/program.h"
#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "canvas/undo.h"
#include "commands/commands.h"
#include "pictures.h"
#include "hosts/headless/headless.h"

namespace {

// The editor's start-up on the headless host, a canvas with no blank cell, the cursor mark up.
void NoiseCanvasWithMark() {
  pc::headless::Start();
  StartUp();
  Pictures[0].draw();
  RedrawRows(0, ShownRows - 1);
  ToggleCursorMark();
}

void BM_UndoRedoWholeCanvasStep(benchmark::State& state) {
  NoiseCanvasWithMark();
  RunAsStep(CmdNew);
  for (auto _ : state) {
    Undo();
    Redo();
    benchmark::ClobberMemory();
  }
  state.counters["step_bytes"] = static_cast<double>(UndoHistoryBytes());
}
BENCHMARK(BM_UndoRedoWholeCanvasStep)->Unit(benchmark::kMicrosecond);

void BM_StepRecordingThatKeepsNothing(benchmark::State& state) {
  NoiseCanvasWithMark();
  for (auto _ : state) {
    { UndoStep step; }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StepRecordingThatKeepsNothing)->Unit(benchmark::kMicrosecond);

// The whole program on the headless host: the About box dismissed, 1,000 characters typed.
void BM_ThousandTypedCharacters(benchmark::State& state) {
  namespace hl = pc::headless;
  for (auto _ : state) {
    hl::Start();
    hl::Wait(40);
    hl::Click(320, 150);
    hl::Wait(15);
    std::string text;
    for (int i = 0; i < 1000; i++) text += static_cast<char>('!' + i % 90);
    hl::Type(text);
    hl::Then([] { QuitFlag = 1; });
    hl::Key(0, 0xFF);
    RunProgram("");
  }
  state.counters["steps"] = static_cast<double>(UndoSteps());
  state.counters["bytes_per_step"] = static_cast<double>(UndoHistoryBytes()) / static_cast<double>(UndoSteps());
}
BENCHMARK(BM_ThousandTypedCharacters)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
