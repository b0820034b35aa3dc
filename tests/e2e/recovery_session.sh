#!/usr/bin/env bash
# The recovery copy for real, in a window on a private X server: draw (a held key writes the
# copy every two seconds at most), wait until the copy holds the drawing, SIGKILL the editor,
# start it again, dismiss the About box and answer the offer with OK: the screen is the drawn
# one. Then SIGINT with a question open and SIGTERM right after a key: the editor ends within
# a second with exit code 0 and leaves its copy, written at that moment. And the two mouse
# mends: "Speichern" clicked 50 ms after the "Datei" title, both buttons on the quit box's OK.
# usage: recovery_session.sh EDITOR SCREEN_PROBE EVIDENCE_DIR   (exit 77: Xvfb or xdotool missing)
set -euo pipefail
here=$(cd "${0%/*}" && pwd)
# shellcheck source=tests/e2e/xsession.sh
. "$here/xsession.sh"

xs_session "$@"
state=$XS_DIR/.local/state/ansimal
small_dialog=(205 145)
ok_button=(245 140)

copies() { (cd "$state" 2> /dev/null && ls -- *.recovery 2> /dev/null) || true; }

# The screen as F12 saw it, kept under a name of its own.
keep_shot() {
  local shot
  shot=$(xs_shot) || xs_fail "F12 gave no screenshot"
  mv "$shot" "$XS_DIR/$1"
}

# Ends the editor with a signal and waits for it (a guard kills it after five seconds);
# END_MS is how long the end took in milliseconds, XS_EXIT_CODE its exit code.
signal_and_time() {
  local start end guard
  start=$(date +%s%N)
  kill "-$1" "$XS_APP_PID"
  (
    trap 'kill "$nap" 2> /dev/null; exit 0' TERM
    sleep 5 &
    nap=$!
    wait "$nap"
    kill -KILL "$XS_APP_PID" 2> /dev/null
  ) &
  guard=$!
  XS_EXIT_CODE=0
  wait "$XS_APP_PID" || XS_EXIT_CODE=$?
  end=$(date +%s%N)
  kill "$guard" 2> /dev/null || true
  wait "$guard" 2> /dev/null || true
  XS_APP_PID=""
  END_MS=$(((end - start) / 1000000))
}

# end_by_signal SIGNAL WHEN: the signal ends the editor within a second, with exit code 0,
# and leaves its one copy.
end_by_signal() {
  signal_and_time "$1"
  xs_log "SIG$1 $2: ended after $END_MS ms, exit code $XS_EXIT_CODE"
  [ "$XS_EXIT_CODE" = 0 ] || xs_fail "exit code $XS_EXIT_CODE after SIG$1, wanted 0"
  ((END_MS < 1000)) || xs_fail "SIG$1 took $END_MS ms"
  [ "$(copies | wc -l)" = 1 ] || xs_fail "after SIG$1 the folder holds: $(copies)"
}

# A new editor in the folder: the About box dismissed, the copy offered and taken with OK.
relaunch_and_load() {
  xs_launch
  xs_dismiss_about
  xs_wait_pixels "offer shown" "${small_dialog[@]}" "$XS_DARK" "${ok_button[@]}" "$XS_GREEN"
  xs_click 269 134  # "OK"
  xs_wait_pixels "offer gone" "${small_dialog[@]}" "$XS_BLACK"
}

# --- Draw, kill, offer, load ---

xs_dismiss_about
xs_click_cell 2 1
xs_type "Gerettet"
xs_fore 3
xs_back 4
xs_type " bunt!"
xs_click_cell 10 5
xs_type "Zeile 6"

# A held key (the X server's key repeat) writes the copy every two seconds at most. The hold
# is timed by the clock, not by the loop, which a busy machine slows: besides the copy there at
# the start, at most one write begins in every two seconds of it.
xs_click_cell 0 20
xdotool keydown x
versions=()
start=$(date +%s%N)
while held_ms=$((($(date +%s%N) - start) / 1000000)) && ((held_ms < 4000)); do
  inode=$(stat -c %i "$state"/*.recovery 2> /dev/null || true)
  if [ -n "$inode" ] && { ((${#versions[@]} == 0)) || [ "${versions[-1]}" != "$inode" ]; }; then
    versions+=("$inode")
  fi
  sleep 0.1
done
xdotool keyup x
most=$((held_ms / 2000 + 2))
xs_log "a key held for $held_ms ms: ${#versions[@]} copies written, $most at most"
((${#versions[@]} >= 1 && ${#versions[@]} <= most)) ||
  xs_fail "${#versions[@]} copies in $held_ms ms"

# The cursor's place is part of the copy (after the magic, the version and the sizes): the
# copy is the drawn picture once it holds the last place, however long a busy machine takes.
copy_cursor() { od -An -tu2 -j14 -N4 "$state"/*.recovery 2> /dev/null | tr -s ' ' | sed 's/^ //'; }
xs_click_cell 17 5
deadline=$((SECONDS + XS_TIMEOUT))
until [ "$(copy_cursor)" = "17 5" ]; do
  ((SECONDS < deadline)) || xs_fail "after ${XS_TIMEOUT}s no copy has the cursor at (17, 5): $(copies)"
  sleep 0.1
done
xs_log "copy written: $(copies)"
keep_shot drawn.png
kill -KILL "$XS_APP_PID"
wait "$XS_APP_PID" 2> /dev/null || true
XS_APP_PID=""
[ -n "$(copies)" ] || xs_fail "the copy went with the killed editor"

relaunch_and_load
xs_wait_cursor_at 17 5
keep_shot loaded.png
# The menu bar with the cursor's place and the canvas, down to the top of the tool panel (the
# current colours below are settings and stay as the new editor has them).
"$XS_PROBE" "$XS_DIR/drawn.png" --sketch | head -n 32 > "$XS_DIR/drawn.txt"
"$XS_PROBE" "$XS_DIR/loaded.png" --sketch | head -n 32 > "$XS_DIR/loaded.txt"
if ! cmp -s "$XS_DIR/drawn.txt" "$XS_DIR/loaded.txt"; then
  diff "$XS_DIR/drawn.txt" "$XS_DIR/loaded.txt" >&2 || true
  XS_LAST_SHOT=$XS_DIR/loaded.png
  xs_fail "the loaded picture differs from the drawn one"
fi
for y in 10 11 12 13 14 15 16 17 50 51 52 53 54 55 56 57; do
  for x in 16 24 32 40 88 96 104 112 160 168; do probe+=("$x" "$y"); done
done
[ "$("$XS_PROBE" "$XS_DIR/drawn.png" "${probe[@]}")" = "$("$XS_PROBE" "$XS_DIR/loaded.png" "${probe[@]}")" ] ||
  xs_fail "pixels of the drawn cells differ after loading"
xs_log "the canvas is the drawn one"

# --- The menu item is the one under the press ---

for attempt in 1 2 3; do
  xs_move 20 4                   # "Datei", clicked
  xdotool mousedown 1
  sleep "$XS_HOLD"
  xdotool mouseup 1
  sleep 0.05                     # and 50 ms later a move onto "Speichern" with its press
  # shellcheck disable=SC2046
  xdotool mousemove --window "$XS_WID" $(xs_window_point 30 34) mousedown 1
  sleep "$XS_HOLD"
  xdotool mouseup 1
  xs_wait_file_dialog
  xs_click 400 62                # its "Abbruch"
  xs_wait_cursor_at 0 0
  xs_log "Speichern 50 ms after Datei, attempt $attempt: the file dialog, not Neu"
done
[ "$("$XS_PROBE" "$(xs_shot)" 20 12)" = "$("$XS_PROBE" "$XS_DIR/drawn.png" 20 12)" ] ||
  xs_fail "the picture changed on the way"

# --- Both buttons at once on the quit box's OK ---

xs_menu_item 1 6                 # "Datei" > "Beenden"
xs_wait_pixels "quit question shown" "${small_dialog[@]}" "$XS_DARK" "${ok_button[@]}" "$XS_GREEN"
xs_move 269 134
xdotool mousedown 1 mousedown 3
sleep "$XS_HOLD"
xdotool mouseup 1 mouseup 3
sleep 1
kill -0 "$XS_APP_PID" 2> /dev/null || xs_fail "both buttons on OK ended the editor"
xs_wait_pixels "the question still waits" "${small_dialog[@]}" "$XS_DARK"
xs_log "both buttons answered nothing"

# --- Ctrl+C's SIGINT with the question open ---

end_by_signal INT "with the quit question open"

# --- SIGTERM right after a change: the copy is written at that moment ---

relaunch_and_load
xs_wait_cursor_at 0 0  # where the file dialog left it
before=$(cat "$state"/*.recovery | md5sum)
xs_type "x"
end_by_signal TERM "right after typing"
[ "$(cat "$state"/*.recovery | md5sum)" != "$before" ] || xs_fail "the copy does not hold the last key"
xs_log "the copy holds the key typed just before the signal"
