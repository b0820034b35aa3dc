#!/bin/bash
# Each folder of src/ includes only itself and the folders below it, in the order
# platform, ui, canvas, files, commands, textgen, app. Prints every include that reaches up.
# Usage: include_order.sh SRC_DIR
set -u
src=${1:?usage: include_order.sh SRC_DIR}
layers=(platform ui canvas files commands textgen app)
rank() {
  local i
  for i in "${!layers[@]}"; do [[ ${layers[$i]} == "$1" ]] && { echo "$i"; return; }; done
  echo -1
}
status=0
while IFS= read -r file; do
  rel=${file#"$src"/}
  own=$(rank "${rel%%/*}")
  [[ $own -lt 0 ]] && continue  # main.cpp stands above every layer
  while IFS= read -r line; do
    target=$(sed -E 's/^#include "([^"/]+)\/.*/\1/' <<<"$line")
    [[ $target == "$line" ]] && continue
    other=$(rank "$target")
    if [[ $other -gt $own ]]; then
      echo "$rel includes $target/, a layer above ${rel%%/*}/: $line"
      status=1
    fi
  done < <(grep -E '^#include "' "$file")
done < <(find "$src" -name '*.cpp' -o -name '*.h' | sort)
exit $status
