#!/usr/bin/env bash
# scripts/fuzz.sh BUILD SECONDS [JOBS [TARGET...]]: writes the seed corpora, runs every input of
# them through each fuzz target of BUILD in full, then fuzzes the targets (all when none is named)
# side by side for SECONDS seconds, JOBS processes each (libFuzzer's fork mode when more than
# one). Inputs that add coverage go to BUILD/found/<target>/, crashing ones to BUILD/crashes/;
# prints each target's run counts.
set -uo pipefail
build=${1:?build folder} seconds=${2:?seconds} jobs=${3:-1}
shift $(($# < 3 ? $# : 3))
cd "$(dirname "$0")/.."
# Longer inputs cost more per run than they add in coverage to these byte-wise readers: a
# screen of pieces up to 16 kB, a module of several glyphs, a FIGlet font of short glyphs
# (whole fonts and the 100 kB line go through in the seed pass), a TheDraw file of a few fonts.
declare -A max_len=([ansi_reader_fuzz]=16384 [font_module_fuzz]=4096 [figlet_fuzz]=4096 [tdf_font_fuzz]=8192
                    [protocol_fuzz]=4096)
targets=("$@")
((${#targets[@]} > 0)) || targets=(ansi_reader_fuzz font_module_fuzz figlet_fuzz tdf_font_fuzz protocol_fuzz)
fonts="$(figlet -I2)"
"$build/fuzz/make_seeds" "$build/corpus" "$fonts/standard.flf" "$fonts/small.flf" \
  tests/textgen/fixtures/german.flf fonts/ansimal.tdf || exit 1
mkdir -p "$build/logs" "$build/crashes"
# The targets' scratch files (one folder per process) go to one folder of the run, on tmpfs when
# there is one, removed at the end even when a process was killed or crashed.
scratch=/dev/shm
[ -w "$scratch" ] || scratch=/tmp
TMPDIR=$(mktemp -d "$scratch/ansimal-fuzz-run-XXXXXX") || exit 1
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT

status=0
for t in "${targets[@]}"; do
  mkdir -p "$build/found/$t"
  if ! "$build/fuzz/$t" -runs=0 "$build/corpus/$t" > "$build/logs/$t-seeds.log" 2>&1; then
    echo "$t: a seed fails, see $build/logs/$t-seeds.log"
    tail -n 30 "$build/logs/$t-seeds.log"
    status=1
  fi
done
((status == 0)) || exit 1

pids=()
for t in "${targets[@]}"; do
  fork=()
  ((jobs > 1)) && fork=(-fork="$jobs")
  "$build/fuzz/$t" "${fork[@]}" -max_total_time="$seconds" -max_len="${max_len[$t]}" -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$t-" "$build/found/$t" "$build/corpus/$t" > "$build/logs/$t.log" 2>&1 &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    # One process ends with "#N DONE ...", fork mode with its last "#N: ..." status line.
    last=$(grep -E '^#[0-9]+' "$build/logs/$t.log" | tail -n 1)
    runs=${last%%[!#0-9]*}
    echo "$t: ${runs#\#} runs, $((${runs#\#} / seconds)) runs/s in all"
    echo "  $last"
  else
    echo "$t: FAILED, see $build/logs/$t.log"
    grep -E 'ERROR|SUMMARY|Test unit written|artifact' "$build/logs/$t.log" | head -n 10
    status=1
  fi
done
exit $status
