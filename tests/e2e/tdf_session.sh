#!/usr/bin/env bash
# A TheDraw font file in the text generator, for real in a window on a private X server: the
# shipped collection (block, outline, colour) chosen by name, "Font laden" for its second font,
# the outline font, a word stamped and saved, and the saved rows held against that font's
# letters in the default outline style.
# usage: tdf_session.sh EDITOR SCREEN_PROBE EVIDENCE_DIR   (exit 77: Xvfb or xdotool missing)
set -euo pipefail
export LC_ALL=C
here=$(cd "${0%/*}" && pwd)
# shellcheck source=tests/e2e/xsession.sh
. "$here/xsession.sh"

xs_session "$@"
cp "$here/../../fonts/ansimal.tdf" "$XS_DIR/satz.tdf"

# The preview's first glyph stands at canvas cell (4, 18); the top-left pixel of the cell below
# is ink in the block font's A (a full block) and empty in the outline font's (a line).
preview_probe=(32 162 32 162)

xs_dismiss_about
xs_click_cell 0 0
xs_menu_item 3 10                # "Effekte" > "Textgenerator"
xs_wait_file_dialog
xs_file_dialog_name "satz.tdf"
xs_wait_pixels "text generator open, the block font's A in the preview" 610 225 "$XS_DARK" 32 162 "$XS_WHITE"
xs_click_until "Font laden: the outline font in the preview" 520 192 "${preview_probe[@]}" "$XS_BLACK"
xs_type "ab"
xs_key Return
xs_wait_cursor_at 0 0
xs_save_ansi "wort.ans"

# The outline font's A and B (five columns each, a column between them), top and second row.
row0=$(printf '\xd5\xcd\xcd\xcd\xbb \xd5\xcd\xcd\xcd\xbb')
row1=$(printf '\xb3\xd6\xc4\xbf\xba \xb3\xd6\xbf \xba')
# The rows without their colour sequences, line ends and the blank a row may end with.
plain=$(sed 's/\x1b\[[0-9;]*m//g; s/\r$//; s/ *$//' "$XS_DIR/wort.ans")
first=$(sed -n 1p <<< "$plain") second=$(sed -n 2p <<< "$plain")
[ "$first" = "$row0" ] || xs_fail "row 0 is '$(od -An -tx1 <<< "$first")', wanted the outline A and B"
[ "$second" = "$row1" ] || xs_fail "row 1 is '$(od -An -tx1 <<< "$second")', wanted the outline A and B"
xs_log "wort.ans holds the outline font's A and B"
