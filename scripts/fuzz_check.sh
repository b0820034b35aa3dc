#!/usr/bin/env bash
# scripts/fuzz_check.sh [SECONDS]: shows that the fuzz targets would catch a fault. Each fault
# of the table is planted in a scratch copy of the tree of its own (the tree itself is never
# touched), its target is built there and fuzzed for SECONDS (60 by default) by scripts/fuzz.sh,
# all side by side, beside one more copy left as it is, whose targets must find nothing (else a
# "found" would say nothing); prints which faults were found and exits 0 only when every one
# was and the unchanged copy passed.
set -uo pipefail
seconds=${1:-60}
jobs=${FUZZ_CHECK_JOBS:-2}  # build jobs per copy
cd "$(dirname "$0")/.."

# What is planted: the name, the target that must find it, the file, its text, the faulty text.
faults=(
  "cursor-forward moves one column short|ansi_reader_fuzz|src/files/ansi_reader.cpp|uint32_t x = d.X + n;|uint32_t x = d.X + n - 1;"
  "ANSI colour 37 ignored|ansi_reader_fuzz|src/files/ansi_reader.cpp|ForeLast = 37;|ForeLast = 36;"
  "FIGlet hard blanks kept as \$|figlet_fuzz|src/textgen/figlet.cpp|return u == Fig.HardBlank ? ' ' : TextByte(u);|return TextByte(u);"
  "FIGlet end mark taken off only once|figlet_fuzz|src/textgen/figlet.cpp|while (!row.empty() && row.back() == mark) row.pop_back();|row.pop_back();"
  "font module: a letter's last marker is taken, not its first|font_module_fuzz|src/textgen/font_module.cpp|if (seen[letter]) continue;|"
  "font module: \"\$\" numbers read as decimal|font_module_fuzz|src/textgen/font_module.cpp|base = 16;|base = 10;"
  "TheDraw font: the line-below-base-line mark drawn as a cell|tdf_font_fuzz|src/textgen/tdf_font.cpp|if (b == Descender) {|if (b == Descender && false) {"
  "TheDraw font: the spacing taken as stored, not stored minus one|tdf_font_fuzz|src/textgen/tdf_font.cpp|b[header + SpacingAt]) - 1;|b[header + SpacingAt]);"
)

scratch=/dev/shm
[ -w "$scratch" ] || scratch=/tmp
work=$(mktemp -d "$scratch/ansimal-fuzz-check-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# The files of the tree as they stand, committed or not, without build folders.
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf "$work/tree.tar" 2>/dev/null || exit 1
else
  tar --exclude='./build*' -cf "$work/tree.tar" . || exit 1
fi

# Replaces the one place of the text in the file; fails when it is not there exactly once.
plant() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
path, old, new = sys.argv[1:]
text = open(path, encoding="utf-8").read()
if text.count(old) != 1:
    sys.exit(1)
open(path, "w", encoding="utf-8").write(text.replace(old, new))
PY
}

# Copies the tree to DIR and builds TARGETS there; false with the log's end in RESULT.
build() {
  local dir=$1 result=$2
  shift 2
  if ! { CC=clang-14 CXX=clang++-14 cmake -S "$dir" -B "$dir/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
           -DANSIMAL_FUZZ=ON && cmake --build "$dir/build-fuzz" -j "$jobs" --target "$@" make_seeds; } \
       > "$dir/build.log" 2>&1; then
    tail -n 20 "$dir/build.log" >> "$result"
    return 1
  fi
}

# The unchanged tree: every target fuzzed as long, nothing found.
control() {
  local dir="$work/control" result="$work/control.result"
  mkdir -p "$dir" && tar -xf "$work/tree.tar" -C "$dir"
  local targets=(ansi_reader_fuzz font_module_fuzz figlet_fuzz tdf_font_fuzz)
  if ! build "$dir" "$result" "${targets[@]}"; then
    sed -i '1i NOT BUILT    the unchanged tree' "$result"
    return
  fi
  if "$dir/scripts/fuzz.sh" "$dir/build-fuzz" "$seconds" 1 "${targets[@]}" > "$dir/fuzz.log" 2>&1; then
    echo "passed       the unchanged tree (every target, ${seconds} s, no finding)" > "$result"
  else
    echo "CONTROL FAILED  the unchanged tree has a finding:" > "$result"
    grep -E "fails|FAILED|ERROR|SUMMARY" "$dir/fuzz.log" | head -n 10 >> "$result"
  fi
}

# One fault: copy, plant, build, fuzz; the verdict goes to RESULT.
check() {
  local n=$1 name target file old new
  IFS='|' read -r name target file old new <<< "${faults[$n]}"
  local dir="$work/$n" result="$work/$n.result"
  mkdir -p "$dir" && tar -xf "$work/tree.tar" -C "$dir"
  if ! plant "$dir/$file" "$old" "$new"; then
    echo "NOT PLANTED  $name: \"$old\" is not in $file once" > "$result"
    return
  fi
  if ! build "$dir" "$result" "$target"; then
    sed -i "1i NOT BUILT    $name" "$result"
    return
  fi
  local start=$SECONDS
  "$dir/scripts/fuzz.sh" "$dir/build-fuzz" "$seconds" 1 "$target" > "$dir/fuzz.log" 2>&1
  local took=$((SECONDS - start))
  if grep -q "a seed fails" "$dir/fuzz.log"; then
    echo "found        $name ($target, by a seed)" > "$result"
  elif grep -q "FAILED" "$dir/fuzz.log"; then
    echo "found        $name ($target, within ${took} s)" > "$result"
  else
    echo "MISSED       $name ($target, ${seconds} s)" > "$result"
  fi
}

control &
for n in "${!faults[@]}"; do check "$n" & done
wait
status=0
for n in "${!faults[@]}"; do
  cat "$work/$n.result"
  grep -q "^found" "$work/$n.result" || status=1
done
cat "$work/control.result"
grep -q "^passed" "$work/control.result" || status=1
((status == 0)) && echo "every planted fault was found" || echo "fuzz-check FAILED"
exit $status
