#!/usr/bin/env bash
# Fullscreen under a window manager that grants it late, after SDL stopped waiting for it, as a
# busy desktop's may: after F11 the window is the manager's fullscreen window, the screen's
# size, and stays so; the editor covers the display itself only where no manager made the
# window that size.
# usage: wm_fullscreen_session.sh EDITOR SCREEN_PROBE SLOW_WM EVIDENCE_DIR   (exit 77: a tool missing)
set -euo pipefail
here=$(cd "${0%/*}" && pwd)
# shellcheck source=tests/e2e/xsession.sh
. "$here/xsession.sh"

xs_session_with_tool SLOW_WM "$@"
"$XS_TOOL" > "$XS_DIR/.wm.log" 2>&1 &  # ends with the X server
deadline=$((SECONDS + XS_TIMEOUT))
until grep -q ready "$XS_DIR/.wm.log"; do
  ((SECONDS < deadline)) || xs_fail "the window manager did not start: $(cat "$XS_DIR/.wm.log")"
  sleep 0.1
done
xs_dismiss_about

xs_key F11
sleep 1  # the manager's answer, and the editor's look at it a quarter second after asking
wm_state=$(xprop -id "$XS_WID" _NET_WM_STATE)
[[ $wm_state == *_NET_WM_STATE_FULLSCREEN* ]] || xs_fail "the window left the manager's fullscreen: $wm_state"
geometry=$(xdotool getwindowgeometry "$XS_WID" | sed -n 's/ *Geometry: //p')
[ "$geometry" = "${XS_SCREEN%x*}" ] || xs_fail "the window is $geometry, wanted the screen's ${XS_SCREEN%x*}"
xs_log "the window is the manager's fullscreen window, $geometry"
xs_measure_view
xs_click_cell 5 5

