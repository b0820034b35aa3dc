#!/usr/bin/env bash
# A picture of 59 rows, for real, in a window on a private X server: PgDn shows rows 30-58 and
# the title says so, the mouse wheel scrolls three rows a notch both ways, and the F12 screenshot
# of rows 30-58 is kept as evidence.
# usage: tall_session.sh EDITOR SCREEN_PROBE EVIDENCE_DIR   (exit 77: Xvfb or xdotool missing)
set -euo pipefail
here=$(cd "${0%/*}" && pwd)
# shellcheck source=tests/e2e/xsession.sh
. "$here/xsession.sh"

[ $# -eq 3 ] || { echo "usage: $0 EDITOR SCREEN_PROBE EVIDENCE_DIR" >&2; exit 2; }
xs_need_tools
rm -rf "$3"
art=$(mktemp -d "${TMPDIR:-/tmp}/ansimal-art.XXXXXX")
cleanup() { xs_stop; rm -rf "$art"; }
trap cleanup EXIT
# Rows 0-29 begin with a blank on blue, rows 30-58 with one on red; row 58 has a blank on
# green after it.
for y in $(seq 0 58); do
  if ((y < 30)); then printf '\033[44m x'; else printf '\033[41m \033[40mx'; fi
  ((y == 58)) && printf '\033[42m \033[40mx'
  printf '\033[40m\r\n'
done > "$art/tall.ans"

XS_ARGS=("$art/tall.ans")
xs_start "$1" "$2" "$3"
trap cleanup EXIT
xs_dismiss_about
red=ff0000 blue=0000ff
# Canvas cell (x, y) has its middle at screen pixel (8x + 4, 8y + 14); the cursor mark stays
# on cell (0, 0).
xs_wait_pixels "rows 0-29 shown" 4 22 "$blue" 4 246 "$blue"
xs_wait_title "ansimal – tall.ans – Zeilen 0–29"

xs_key Next
xs_wait_pixels "PgDn: rows 30-58 shown" 4 22 "$red" 4 238 "$red" 20 238 "$XS_GREEN" 4 246 "$XS_BLACK"
xs_wait_title "ansimal – tall.ans – Zeilen 30–59"
shot=$(xs_shot) || xs_fail "no screenshot of rows 30-58"
mkdir -p "$3"
cp "$shot" "$3/rows-30-58.png"

xs_move 320 130
xdotool click 5
xs_wait_pixels "a notch down: three rows more" 20 214 "$XS_GREEN" 4 222 "$XS_BLACK"
xs_wait_title "ansimal – tall.ans – Zeilen 33–62"
xdotool click 4
xs_wait_pixels "a notch up again" 20 238 "$XS_GREEN" 4 22 "$red"
xs_wait_title "ansimal – tall.ans – Zeilen 30–59"
xs_log "rows 30-58 shown by PgDn and by the wheel"
