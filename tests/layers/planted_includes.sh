#!/bin/bash
# The layer check must fail on includes that reach up from the program or the emulated PC into
# a host, however they are spelt, and on the hosts' own libraries (SDL, X11, the browser's and
# the network's headers) seen outside them: each is planted alone in a scratch copy of its file.
# Usage: planted_includes.sh SRC_DIR
set -u
src=${1:?usage: planted_includes.sh SRC_DIR}
here=$(dirname "$0")
status=0
plants=(
  'canvas/canvas.cpp|#include "hosts/sdl/sdl_video.h"'
  'pc/vga.cpp|#include "hosts/sdl/sdl_video.h"'
  'app/main_loop.cpp|#include "hosts/sdl/sdl_video.h"'
  'canvas/canvas.cpp|#include <hosts/sdl/sdl_video.h>'
  'canvas/canvas.cpp|#include "../hosts/sdl/sdl_video.h"'
  'pc/vga.cpp|  #  include "./../hosts/view_rect.h"'
  'ui/graphics.cpp|#include <SDL2/SDL.h>'
  'pc/host.cpp|#include <SDL.h>'
  'app/program.cpp|#include <emscripten.h>'
  'joint/joint.cpp|#include <boost/beast/websocket.hpp>'
  'files/ansi_writer.cpp|#include <png.h>'
)
for entry in "${plants[@]}"; do
  plant=${entry%%|*}
  line=${entry#*|}
  tmp=$(mktemp -d)
  mkdir -p "$tmp/src/$(dirname "$plant")"
  { cat "$src/$plant"; echo "$line"; } > "$tmp/src/$plant"
  if bash "$here/include_order.sh" "$tmp/src" > /dev/null; then
    echo "$line in $plant passed the layer check"
    status=1
  fi
  rm -rf "$tmp"
done
exit $status
