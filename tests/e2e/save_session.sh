#!/usr/bin/env bash
# The editor for real, in a window on a private X server: dismiss the About box, type two
# lines in two colour pairs, save them through "Datei" > "Speichern" as an ANSI screen, quit
# through "Datei" > "Beenden" > "OK", and compare the saved file with the writer's bytes; the
# window title names the saved picture.
# usage: save_session.sh EDITOR SCREEN_PROBE EVIDENCE_DIR   (exit 77: Xvfb or xdotool missing)
set -euo pipefail
here=$(cd "${0%/*}" && pwd)
# shellcheck source=tests/e2e/xsession.sh
. "$here/xsession.sh"

xs_session "$@"

# Pixels of the small boxes: the fill left of their buttons, and a button's own fill.
small_dialog=(205 145)
ok_button=(245 140)

xs_dismiss_about
xs_click_cell 0 0
xs_type "Hallo"
xs_key Return
xs_fore 3                       # yellow
xs_back 4                       # blue
xs_type "Welt!"

xs_save_ansi "bild.ans"
# The window is named after the saved picture, without the mark of unsaved changes.
xs_wait_title "ansimal – bild.ans"

xs_menu_item 1 6                # "Datei" > "Beenden"
xs_wait_pixels "quit question shown" "${small_dialog[@]}" "$XS_DARK" "${ok_button[@]}" "$XS_GREEN"
xs_click 269 134                # "OK"; the goodbye box follows, about two seconds
xs_wait_exit
xs_log "editor ended with exit code $XS_EXIT_CODE"
[ "$XS_EXIT_CODE" = 0 ] || xs_fail "exit code $XS_EXIT_CODE, wanted 0"

saved=$(cd "$XS_DIR" && ls -- *.ans *.ANS 2> /dev/null || true)
[ "$saved" = "bild.ans" ] || xs_fail "the start folder holds '$saved', wanted bild.ans"
# Row 0 in 7 on 0, row 1 in 3 on 4; each row ends with its first blank in that blank's
# colours (0 on 0); the colour pair carries across the line end; the reset line closes.
expected=$XS_DIR/expected.ans
printf '\033[37m\033[40mHallo\033[30m \r\n\033[33m\033[44mWelt!\033[30m\033[40m \r\n\033[0m\r\n' \
  > "$expected"
if ! cmp -s "$expected" "$XS_DIR/bild.ans"; then
  echo "--- expected ---" >&2
  od -An -c "$expected" >&2
  echo "--- saved ---" >&2
  od -An -c "$XS_DIR/bild.ans" >&2
  xs_fail "bild.ans differs from the expected bytes"
fi
xs_log "bild.ans holds the expected $(wc -c < "$expected") bytes"
