// The undo history's costs beside a canvas redraw: taking back and doing again a step that
// changed every cell, and the recording around a key that changes nothing (paid on every key).
#include <benchmark/benchmark.h>

#include "app/program.h"
#include "canvas/canvas.h"
#include "canvas/cursor.h"
#include "canvas/undo.h"
#include "commands/commands.h"
#include "pictures.h"
#include "platform/headless/headless.h"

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
    BeginUndoStep();
    EndUndoStep();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StepRecordingThatKeepsNothing)->Unit(benchmark::kMicrosecond);

}  // namespace
