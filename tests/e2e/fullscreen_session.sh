#!/usr/bin/env bash
# Fullscreen on a bare X server, with no window manager to grant or refuse it: after F11 and
# Alt+Enter, whatever became of the window, the whole screen must show in it where the window
# really is, and a click on the tool panel must reach what it shows. What the X server shows in
# the window is read back with window_pixels.
# usage: fullscreen_session.sh EDITOR SCREEN_PROBE WINDOW_PIXELS EVIDENCE_DIR   (exit 77: a tool missing)
set -euo pipefail
here=$(cd "${0%/*}" && pwd)
# shellcheck source=tests/e2e/xsession.sh
. "$here/xsession.sh"

xs_session_with_tool WINDOW_PIXELS "$@"
pixels=$XS_TOOL
xs_dismiss_about

# The middles of two swatches near the bottom right of the screen, and their colours.
points=(509 261 545 276) want="00ff00 0000ff "

# Until the window shows both swatches where its real size puts them; the window first has a
# second to take its new size, as a window manager (or the editor without one) gives it.
wait_whole_screen() {
  local deadline=$((SECONDS + XS_TIMEOUT)) got args
  sleep 1
  while :; do
    xs_measure_view > /dev/null
    args=()
    for ((i = 0; i < ${#points[@]}; i += 2)); do
      # shellcheck disable=SC2207
      args+=($(xs_window_point "${points[i]}" "${points[i + 1]}"))
    done
    got=$("$pixels" "$XS_WID" "${args[@]}" | tail -n +2 | tr '\n' ' ')
    if [ "$got" = "$want" ]; then
      xs_measure_view
      xs_log "$1: the whole screen shows in the window"
      return 0
    fi
    ((SECONDS < deadline)) || xs_fail "$1: the window ($("$pixels" "$XS_WID" | head -n 1)) shows $got at the swatches, wanted $want"
    sleep 0.2
  done
}

wait_whole_screen "at the start"
xs_key F11
wait_whole_screen "after F11"
xs_fore 5
xs_key Return Alt_L
wait_whole_screen "after Alt+Enter"
xs_fore 3
xs_key F11
wait_whole_screen "after F11 again"
xs_fore 1
