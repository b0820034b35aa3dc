#!/usr/bin/env bash
# The X server goes away under a running editor (a logout, a crashed desktop): the editor
# writes its recovery copy before it ends, so the last change is in it, though the copy's timer
# (a second after a change) has not come yet.
# usage: display_lost_session.sh EDITOR SCREEN_PROBE EVIDENCE_DIR   (exit 77: Xvfb or xdotool missing)
set -euo pipefail
here=$(cd "${0%/*}" && pwd)
# shellcheck source=tests/e2e/xsession.sh
. "$here/xsession.sh"

xs_session "$@"
state=$XS_DIR/.local/state/ansimal

# The character of canvas cell (x, y) in the one copy: the planes are stored column by column,
# 31 rows each, after a 26-byte header.
copy_char() { od -An -c -j $((26 + 31 * $1 + $2)) -N1 "$state"/*.recovery | tr -d ' '; }

xs_dismiss_about
xs_type "We"
xs_wait_cursor_at 2 0
xs_type "g"
sleep 0.4  # the key taken, the copy's timer a good half second away
kill -KILL "$XS_XVFB_PID"
wait "$XS_XVFB_PID" 2> /dev/null || true
XS_XVFB_PID=""
start=$(date +%s%N)
deadline=$((SECONDS + 10))
while kill -0 "$XS_APP_PID" 2> /dev/null; do
  ((SECONDS < deadline)) || xs_fail "the editor still runs 10 s after its X server went away"
  sleep 0.05
done
code=0
wait "$XS_APP_PID" || code=$?
XS_APP_PID=""
xs_log "the editor ended $((($(date +%s%N) - start) / 1000000)) ms after its X server, exit code $code"
[ "$code" = 1 ] || xs_fail "exit code $code, wanted 1"
grep -q "X server went away" "$XS_DIR/.editor.log" || xs_fail "no word on stderr: $(cat "$XS_DIR/.editor.log")"
copies=$(cd "$state" 2> /dev/null && ls -- *.recovery 2> /dev/null | wc -l || echo 0)
[ "$copies" = 1 ] || xs_fail "$copies recovery copies, wanted 1"
word="$(copy_char 0 0)$(copy_char 1 0)$(copy_char 2 0)"
[ "$word" = "Weg" ] || xs_fail "the copy holds '$word', wanted 'Weg'"
xs_log "the copy holds the last change"
