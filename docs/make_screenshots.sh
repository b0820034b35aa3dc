#!/usr/bin/env bash
# Makes the README's screenshots with the real editor on a private X server: the main screen
# right after start (docs/main-screen.png) and a small picture drawn with frames, block
# characters and big letters of the three shipped font modules (docs/picture.png). Both are
# the editor's own F12 screenshots.
# usage: docs/make_screenshots.sh [BUILD_DIR]   (after `make build`; needs Xvfb and xdotool)
set -euo pipefail
docs=$(cd "${0%/*}" && pwd)
build=${1:-$docs/../build}
# shellcheck source=tests/e2e/xsession.sh
. "$docs/../tests/e2e/xsession.sh"
xs_need_tools
for f in ansimal screen_probe; do
  [ -x "$build/$f" ] || { echo "$build/$f is missing: build first (make build)" >&2; exit 1; }
done
rm -rf "$build/e2e-evidence/screenshots"
xs_start "$build/ansimal" "$build/screen_probe" "$build/e2e-evidence/screenshots"

small_dialog=(205 145) generator=(610 225) on_font_drive=""

cell_x() { echo $((8 * $1 + 4)); }
cell_y() { echo $((8 * $1 + 14)); }

# Marks the block from cell (x1, y1) to (x2, y2) by dragging over the canvas; the block
# shows in the selection colour, dark brown on its empty second cell (the cursor mark sits
# on the first).
drag_cells() {
  xs_move "$(cell_x "$1")" "$(cell_y "$2")"
  xdotool mousedown 1
  sleep "$XS_HOLD"
  xs_move "$(cell_x $((($1 + $3) / 2)))" "$(cell_y $((($2 + $4) / 2)))"
  xs_move "$(cell_x "$3")" "$(cell_y "$4")"
  sleep 0.2
  xdotool mouseup 1
  sleep "$XS_GAP"
  xs_wait_some "block ($1, $2)-($3, $4) marked" $((8 * $1 + 8)) $((8 * $2 + 10)) \
    $((8 * $1 + 15)) $((8 * $2 + 17)) "$XS_DARK"
}

# Frames the marked block in a style of the frame box, given by the pixel of its button.
frame_block() {
  xs_menu_item 3 0                # "Einrahmen..."
  xs_wait_pixels "frame box open" "${small_dialog[@]}" "$XS_DARK" 213 140 "$XS_MIDDLE"
  xs_click "$1" "$2"
  xs_wait_pixels "frame box gone" "${small_dialog[@]}" "$XS_BLACK"
}

# Big letters at the cursor from font module row ROW of drive D: (blocks, lines, shade).
big_letters() {
  xs_menu_item 3 10               # "Textgenerator"
  xs_wait_file_dialog
  if [ -z "$on_font_drive" ]; then
    xs_click 360 132              # "LW D:", the fourth directory row: the drives sort first
    on_font_drive=yes             # the dialog opens there from now on
  fi
  xs_wait_some "font module $1 listed" 189 $((84 + 14 * $1)) 288 $((97 + 14 * $1)) "$XS_WHITE"
  xs_click 230 $((90 + 14 * $1))
  sleep 0.2
  xs_click 343 62                 # "OK"
  # Keys count from the caret on: the window empties the keyboard buffer before it.
  xs_wait_some "text generator taking keys" 32 114 39 121 "$XS_LIGHT"
  xs_type "$2"
  xs_key Return
  xs_wait_pixels "text generator gone" "${generator[@]}" "$XS_BLACK"
}

xs_dismiss_about
xs_click_cell 0 0
shot=$(xs_shot) || xs_fail "no screenshot of the main screen"
mv "$shot" "$docs/main-screen.png"
xs_log "wrote docs/main-screen.png"

xs_fore 3; xs_click_cell 3 2; big_letters 2 ansimal        # shade.chr, yellow
xs_fore 1; drag_cells 1 1 48 9; frame_block 224 134        # double lines, red
xs_fore 5; xs_click_cell 54 2; big_letters 1 art           # lines.chr, magenta
xs_fore 6; xs_click_cell 54 7; big_letters 0 edit          # blocks.chr, cyan
xs_fore 7; drag_cells 52 1 77 11; frame_block 224 152      # single lines, white
xs_fore 2; drag_cells 1 13 48 15; frame_block 255 134      # double across, single down, green
xs_fore 7; xs_click_cell 4 14; xs_type "ANSI-Kunst wie 1995 - mit ansimal"
xs_click_cell 2 17
for colour in 1 3 2 6 4 5; do                              # shade ramps in six colours
  xs_fore "$colour"
  for key in F8 F7 F6 F5 F5 F6 F7 F8; do xs_key "$key"; done
done
xs_click_cell 79 29                                        # the cursor mark out of the way
shot=$(xs_shot) || xs_fail "no screenshot of the picture"
mv "$shot" "$docs/picture.png"
xs_log "wrote docs/picture.png"
