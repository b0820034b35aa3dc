#!/usr/bin/env bash
# The two generated parts of the tree are what their tools make today: the screen fonts in
# src/pc/font_data.cpp from Debian's console fonts (console-data, console-setup-linux),
# and the shipped font modules fonts/*.chr and TheDraw fonts fonts/*.tdf from tools/make_fonts.py;
# byte for byte.
# usage: generated_sources.sh SOURCE_DIR   (exit 77 when python3 or the console fonts are missing)
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
src=$1
consolefonts=/usr/share/consolefonts
command -v python3 > /dev/null || { echo "SKIP: python3 is not installed"; exit 77; }
for f in cp865-8x8 cp865-8x14 Uni2-VGA8 Uni2-VGA14; do
  [ -e "$consolefonts/$f.psf.gz" ] ||
    { echo "SKIP: $consolefonts/$f.psf.gz is missing (scripts/install-deps.sh installs it)"; exit 77; }
done
out=$(mktemp -d "${TMPDIR:-/tmp}/ansimal-generated.XXXXXX")
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$src/tools/psf_to_cpp.py" "$consolefonts" > "$out/font_data.cpp"
cmp "$out/font_data.cpp" "$src/src/pc/font_data.cpp" ||
  fail "src/pc/font_data.cpp is not what tools/psf_to_cpp.py makes"
echo "src/pc/font_data.cpp is what tools/psf_to_cpp.py makes"

mkdir "$out/fonts"
python3 "$src/tools/make_fonts.py" "$out/fonts"
made=$(cd "$out/fonts" && ls) shipped=$(cd "$src/fonts" && ls -- *.chr *.tdf)
[ "$made" = "$shipped" ] || fail "tools/make_fonts.py makes '$made', fonts/ holds '$shipped'"
for f in $shipped; do
  cmp "$out/fonts/$f" "$src/fonts/$f" || fail "fonts/$f is not what tools/make_fonts.py makes"
done
echo "fonts/*.chr and fonts/*.tdf are what tools/make_fonts.py makes"
