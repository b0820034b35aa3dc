#!/bin/bash
# The layer check must fail on includes that reach up from the program or the emulated PC into
# a host: each is planted alone in a scratch copy of src/.
# Usage: planted_includes.sh SRC_DIR
set -u
src=${1:?usage: planted_includes.sh SRC_DIR}
here=$(dirname "$0")
status=0
for plant in canvas/canvas.cpp pc/vga.cpp app/main_loop.cpp; do
  tmp=$(mktemp -d)
  cp -r "$src" "$tmp/src"
  echo '#include "hosts/sdl/sdl_video.h"' >> "$tmp/src/$plant"
  if bash "$here/include_order.sh" "$tmp/src" > /dev/null; then
    echo "an include of hosts/sdl/sdl_video.h in $plant passed the layer check"
    status=1
  fi
  rm -rf "$tmp"
done
exit $status
