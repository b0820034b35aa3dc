#!/usr/bin/env bash
# Presses that act where and when they happened, for real on a private X server: a press
# followed 3 ms later by a move anchors the block at the press; a press followed 3 ms later
# by a key types the key where the press put the cursor; a 3 ms click on the palette followed
# by a move onto the canvas types the palette's character.
# usage: press_session.sh EDITOR SCREEN_PROBE EVIDENCE_DIR   (exit 77: Xvfb or xdotool missing)
set -euo pipefail
here=$(cd "${0%/*}" && pwd)
# shellcheck source=tests/e2e/xsession.sh
. "$here/xsession.sh"

xs_session "$@"

# shellcheck disable=SC2046
cell_point() { xs_window_point $(xs_cell_middle "$1" "$2"); }

xs_dismiss_about
xs_click_cell 0 0
xs_fore 2                               # green

# One xdotool call, so the 3 ms between the press and what follows it are kept.
# shellcheck disable=SC2046
xs_move $(xs_cell_middle 10 5)
# shellcheck disable=SC2046
xdotool mousedown 1 sleep 0.003 mousemove --window "$XS_WID" $(cell_point 3 2)
sleep "$XS_HOLD"
xdotool mouseup 1
# shellcheck disable=SC2046
xs_wait_pixels "block (3, 2)-(10, 5) marked" $(xs_cell 3 2 | cut -d' ' -f1,2) "$XS_DARK" \
  $((8 * 6 + 1)) $((8 * 4 + 11)) "$XS_DARK" $((8 * 11 + 1)) $((8 * 5 + 11)) "$XS_BLACK"

# shellcheck disable=SC2046
xs_move $(xs_cell_middle 20 8)
xdotool mousedown 1 sleep 0.003 key a
sleep "$XS_HOLD"
xdotool mouseup 1
# shellcheck disable=SC2046
xs_wait_some "the a typed where the press put the cursor" $(xs_cell 20 8) "$XS_GREEN"

xs_move $((16 * 16 + 18)) 260           # the palette's full block
# shellcheck disable=SC2046
xdotool mousedown 1 sleep 0.003 mouseup 1 mousemove --window "$XS_WID" $(cell_point 40 20)
# shellcheck disable=SC2046
xs_wait_pixels "the palette's block typed after the a" $(xs_cell 21 8 | cut -d' ' -f1,2) "$XS_GREEN" \
  $((8 * 21 + 7)) $((8 * 8 + 17)) "$XS_GREEN"
# shellcheck disable=SC2046
xs_wait_none "the a only there" $(xs_cell 10 5) "$XS_GREEN"
xs_wait_cursor_at 22 8
