#!/usr/bin/env bash
# A file dropped onto the editor's window, for real on a private X server: xdnd_drop plays
# the file manager's side of the XDND protocol, and the picture must show on the canvas as
# "Öffnen" would show it.
# usage: drop_session.sh EDITOR SCREEN_PROBE XDND_DROP EVIDENCE_DIR   (exit 77: a tool missing)
set -euo pipefail
here=$(cd "${0%/*}" && pwd)
# shellcheck source=tests/e2e/xsession.sh
. "$here/xsession.sh"

xs_session_with_tool XDND_DROP "$@"
drop=$XS_TOOL
xs_dismiss_about

# A name with a blank and an umlaut travels %-encoded in the drop's URI.
picture="$XS_DIR/mein Bild ä.ans"
printf '\033[33m\033[44m\333\333\333 \r\n\033[0m\r\n' > "$picture"
"$drop" "$XS_WID" "$picture" || xs_fail "the window did not take the drop"
xs_log "the window took the drop"
# Cell (0, 0) carries the cursor mark; cells 1 and 2 show full blocks in yellow, cell 3 a
# blank on blue.
xs_wait_pixels "the dropped picture shown" 12 14 ffff00 20 14 ffff00 28 14 0000ff
