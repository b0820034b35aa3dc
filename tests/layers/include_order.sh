#!/bin/bash
# Each folder of src/ includes only itself and the folders below it, in the order
# pc, ui, canvas, joint, files, commands, textgen, app, hosts, server: the emulated PC at the
# bottom, the hosts (and what only they use) above the whole program, seen only by the entry
# points; the collaboration server's wing beside them, which no host and no program file sees.
# A host's own folder (hosts/sdl, hosts/web, hosts/headless) counts as hosts, and so do the
# libraries only hosts may see (SDL, X11, the browser's, the network's, the PNG encoder's). An
# include counts however it is spelt: in quotes or angle brackets, by a path from src/ or from
# the including file's folder. Prints every include that reaches up.
# Usage: include_order.sh SRC_DIR
set -u
src=${1:?usage: include_order.sh SRC_DIR}
layers=(pc ui canvas joint files commands textgen app hosts server)
rank() {
  local i
  for i in "${!layers[@]}"; do [[ ${layers[$i]} == "$1" ]] && { echo "$i"; return; }; done
  echo -1
}
status=0
while IFS= read -r file; do
  rel=${file#"$src"/}
  [[ $rel != */* ]] && continue  # main.cpp and web_main.cpp stand above every layer
  own=$(rank "${rel%%/*}")
  if [[ $own -lt 0 ]]; then
    echo "$rel is in no layer"
    status=1
    continue
  fi
  dir=$(dirname "$rel")
  while IFS= read -r line; do
    path=$(sed -E 's/^#include [<"]([^>"]*)[>"].*/\1/' <<<"$line")
    [[ $path == "$line" ]] && continue
    # A path that climbs out of the file's folder names a file of src/ from there.
    [[ $path == ./* || $path == ../* ]] && path=$(realpath -m -s --relative-to=/ "/$dir/$path")
    case $path in
      SDL* | X11/* | emscripten* | boost/* | png.h | libdeflate.h) target=hosts ;;
      */*) target=${path%%/*} ;;
      *) continue ;;
    esac
    other=$(rank "$target")
    if [[ $other -gt $own ]]; then
      echo "$rel includes $target/, a layer above ${rel%%/*}/: $line"
      status=1
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" | sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*/#include /')
done < <(find "$src" -name '*.cpp' -o -name '*.h' | sort)
exit $status
