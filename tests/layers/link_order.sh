#!/bin/bash
# The static libraries link one way only: every symbol a library leaves undefined is defined in
# the library itself, in a library below it, or outside the project (the C++ library, SDL,
# libpng). Only strong definitions count: an inline function or a template is defined weakly
# wherever it is used. With --plant, the check must also fail on a library with an object of
# a layer above it put into it: the main loop's object in the emulated PC's library.
# Usage: link_order.sh [--plant] LIBRARY.a...   (libansimal_NAME.a, in any order)
set -u
plant=0
if [ "${1:-}" = --plant ]; then
  plant=1
  shift
fi
[ $# -gt 0 ] || { echo "usage: link_order.sh [--plant] LIBRARY.a..." >&2; exit 2; }

# What each library may use: the libraries below it, all of them.
declare -A below=(
  [ansimal_pc]=""
  [ansimal_program]="ansimal_pc"
  [ansimal_host]="ansimal_pc"
  [ansimal_png]="ansimal_pc"
  [ansimal_headless]="ansimal_pc"
  [ansimal_sdl]="ansimal_host ansimal_png ansimal_pc"
)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
declare -A path
for lib in "$@"; do
  name=$(basename "$lib" .a)
  name=${name#lib}
  [ -n "${below[$name]+set}" ] || { echo "no place in the order for $name" >&2; exit 2; }
  path[$name]=$(realpath "$lib")
done

if [ $plant = 1 ]; then
  [ -n "${path[ansimal_pc]:-}" ] && [ -n "${path[ansimal_program]:-}" ] || {
    echo "--plant needs the emulated PC's and the program's libraries" >&2; exit 2; }
  member=$(ar t "${path[ansimal_program]}" | grep -m1 '^main_loop\.cpp\.o$')
  [ -n "$member" ] || { echo "no main loop object in ${path[ansimal_program]}" >&2; exit 2; }
  (cd "$tmp" && ar x "${path[ansimal_program]}" "$member")
  cp "${path[ansimal_pc]}" "$tmp/libansimal_pc.a"
  ar q "$tmp/libansimal_pc.a" "$tmp/$member" 2>/dev/null
  path[ansimal_pc]=$tmp/libansimal_pc.a
fi

for name in "${!path[@]}"; do
  nm -P -g --defined-only "${path[$name]}" 2>/dev/null |
    awk 'NF >= 2 && $2 ~ /^[A-TX-Z]$/ && $2 != "U" && $2 != "W" && $2 != "V" { print $1 }' |
    sort -u > "$tmp/$name.defined"
  nm -P -u "${path[$name]}" 2>/dev/null | awk 'NF >= 2 { print $1 }' | sort -u > "$tmp/$name.undefined"
done
sort -u "$tmp"/*.defined > "$tmp/project"

status=0
for name in "${!path[@]}"; do
  cat "$tmp/$name.defined" > "$tmp/allowed"
  for lower in ${below[$name]}; do
    [ -f "$tmp/$lower.defined" ] && cat "$tmp/$lower.defined" >> "$tmp/allowed"
  done
  sort -u -o "$tmp/allowed" "$tmp/allowed"
  # Undefined here, defined somewhere in the project, and not where this library may look.
  comm -12 "$tmp/$name.undefined" "$tmp/project" | comm -23 - "$tmp/allowed" > "$tmp/wrong"
  while read -r sym; do
    for other in "${!path[@]}"; do
      if grep -qxF -- "$sym" "$tmp/$other.defined"; then
        [ $plant = 1 ] || echo "$name uses $(echo "$sym" | c++filt) of $other, which is not below it"
        status=1
      fi
    done
  done < "$tmp/wrong"
done

if [ $plant = 1 ]; then
  [ $status = 1 ] && exit 0
  echo "the main loop's object in the emulated PC's library passed the link check"
  exit 1
fi
exit $status
