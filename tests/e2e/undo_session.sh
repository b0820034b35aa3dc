#!/usr/bin/env bash
# Undo and redo for real, in a window on a private X server: type two green letters, Ctrl+Z
# takes the second back (and the cursor with it), Ctrl+Shift+Z brings it again; the keys go
# through the window host's own key translation.
# usage: undo_session.sh EDITOR SCREEN_PROBE EVIDENCE_DIR   (exit 77: Xvfb or xdotool missing)
set -euo pipefail
here=$(cd "${0%/*}" && pwd)
# shellcheck source=tests/e2e/xsession.sh
. "$here/xsession.sh"

xs_session "$@"

cell0=(0 10 7 17) cell1=(8 10 15 17)

xs_dismiss_about
xs_click_cell 0 0
xs_fore 2                               # green
xs_type "ab"
xs_wait_some "b typed" "${cell1[@]}" "$XS_GREEN"
xs_key z Control_L
xs_wait_cursor_at 1 0
xs_key Right                            # the cursor off the cell, so it shows what it holds
xs_wait_none "Ctrl+Z took the b back" "${cell1[@]}" "$XS_GREEN"
xs_wait_some "the a stays" "${cell0[@]}" "$XS_GREEN"
xs_key z Control_L Shift_L
xs_wait_some "Ctrl+Shift+Z brought the b again" "${cell1[@]}" "$XS_GREEN"
xs_wait_cursor_at 2 0
