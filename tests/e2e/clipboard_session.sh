#!/usr/bin/env bash
# The desktop around the editor's window, for real on a private X server: a burst of 62
# characters typed 1 ms apart all reach the canvas; "Kopieren" puts the typed row on the X
# clipboard as UTF-8 text; text put on the X clipboard by another program is pasted with
# Ctrl+Shift+V, code page 437's characters kept and the others as "?"; a text of 2 MB, which
# comes in pieces, is pasted as far as the picture holds it, with a box saying the rest was
# left out; an owner that never answers keeps the clipboard, and a box says why nothing came.
# usage: clipboard_session.sh EDITOR SCREEN_PROBE MUTE_CLIPBOARD EVIDENCE_DIR   (exit 77: a tool missing)
set -euo pipefail
here=$(cd "${0%/*}" && pwd)
# shellcheck source=tests/e2e/xsession.sh
. "$here/xsession.sh"

command -v xclip > /dev/null || { echo "SKIP: xclip is not installed (scripts/install-deps.sh installs it)"; exit "$XS_SKIP"; }
[ $# -eq 4 ] || { echo "usage: $0 EDITOR SCREEN_PROBE MUTE_CLIPBOARD EVIDENCE_DIR" >&2; exit 2; }
mute=$(realpath "$3")
xs_session "$1" "$2" "$4"
owner_pid=""  # the xclip, or the mute owner, that owns the clipboard for the paste
stop_owner() {
  if [ -n "$owner_pid" ]; then kill "$owner_pid" 2> /dev/null || true; wait "$owner_pid" 2> /dev/null || true; fi
  owner_pid=""
}
cleanup() {
  stop_owner
  xs_stop
}
trap cleanup EXIT

# xclip_wait WHAT TEXT: reads the X clipboard until it holds TEXT.
xclip_wait() {
  local deadline=$((SECONDS + XS_TIMEOUT)) got=""
  while :; do
    got=$(timeout 5 xclip -o -selection clipboard 2> /dev/null || true)
    if [ "$got" = "$2" ]; then
      xs_log "$1"
      return 0
    fi
    ((SECONDS < deadline)) || xs_fail "waited ${XS_TIMEOUT}s for $1: the clipboard holds '$got', wanted '$2'"
    sleep 0.2
  done
}

# A block from cell (x1, y1) to (x2, y2) marked with a drag and copied through the menu.
copy_block() {
  # shellcheck disable=SC2046
  xs_drag $(xs_cell_middle "$1" "$2") $(xs_cell_middle "$3" "$4")
  xs_menu_item 2 3              # "Bearbeiten" > "Kopieren"
}

burst="Ein langer Satz, auf einmal getippt: 0123456789 abcdefghijklmn"
((${#burst} == 62)) || xs_fail "the burst is ${#burst} characters"

xs_dismiss_about
xs_click_cell 0 0
xdotool type --delay 1 "$burst"
xs_wait_cursor_at 62 0          # every character typed moves the cursor one cell on
copy_block 0 0 70 0
xclip_wait "the typed row on the X clipboard" "$burst"
# The editor owns the clipboard now; its own paste is answered by its own window.
xs_click_cell 0 20
xs_key v Control_L Shift_L
xs_wait_some "the editor's own clipboard pasted" 0 170 7 177 "$XS_LIGHT"

# Another program owns the clipboard now; -quiet keeps it in front, so it ends by its id.
printf 'Grüße aus\r\nKöln: 5 €' | xclip -i -selection clipboard -quiet > /dev/null 2>&1 &
owner_pid=$!
xclip_wait "text set by another program" "$(printf 'Grüße aus\r\nKöln: 5 €')"
xs_click_cell 0 3
xs_key v Control_L Shift_L
# The paste draws "G" in the foreground colour on cell (0, 3); the block copy then reads it back.
xs_wait_some "pasted text shown" 0 34 7 41 "$XS_LIGHT"
copy_block 0 3 20 4
xclip_wait "the pasted rows copied back" "$(printf 'Grüße aus\nKöln: 5 ?')"

# wait_until WHAT COMMAND...: runs the command until it succeeds, failing after XS_TIMEOUT.
wait_until() {
  local what=$1 deadline=$((SECONDS + XS_TIMEOUT))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || xs_fail "waited ${XS_TIMEOUT}s for $what"
    sleep 0.2
  done
  xs_log "$what"
}

# The box's "OK" button, green, in the middle of the screen.
box_ok=(300 150)

# 2 MB of numbered lines: xclip hands a text this large over in pieces (INCR).
stop_owner
big="$XS_DIR/big.txt"
for ((i = 0; i < 120000; i++)); do printf 'Zeile %d\n' "$i"; done > "$big"
(($(stat -c %s "$big") > 1000000)) || xs_fail "the large text is too small"
xclip -i -selection clipboard -quiet "$big" > /dev/null 2>&1 &
owner_pid=$!
clipboard_starts_with() { [ "$(timeout 5 xclip -o -selection clipboard 2> /dev/null | head -c ${#1})" = "$1" ]; }
wait_until "the large text on the clipboard" clipboard_starts_with "Zeile 0"
xs_click_cell 0 6
xs_key v Control_L Shift_L
xs_wait_pixels "the box says the rest was left out" "${box_ok[@]}" "$XS_GREEN"
xs_key Return
xs_wait_pixels "the box gone" "${box_ok[@]}" "$XS_BLACK"
copy_block 0 6 10 7
xclip_wait "the large text's first rows pasted" "$(printf 'Zeile 0\nZeile 1')"

# An owner that takes the clipboard and never answers: the paste gives up and says so, and the
# owner keeps the clipboard.
stop_owner
mute_out="$XS_DIR/mute.out"
"$mute" > "$mute_out" &
owner_pid=$!
wait_until "the mute owner holding the clipboard" grep -q owner "$mute_out"
xs_click_cell 0 10
xs_key v Control_L Shift_L
xs_wait_pixels "the box says the clipboard does not answer" "${box_ok[@]}" "$XS_GREEN"
xs_key Return
xs_wait_pixels "the box gone" "${box_ok[@]}" "$XS_BLACK"
sleep 0.5
if grep -q lost "$mute_out"; then xs_fail "the editor took the clipboard from its mute owner"; fi
kill -0 "$owner_pid" 2> /dev/null || xs_fail "the mute owner ended"
xs_log "the mute owner still owns the clipboard"
