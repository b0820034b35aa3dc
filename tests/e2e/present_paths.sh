#!/usr/bin/env bash
# Runs present_paths on a private X server (Xvfb): the window surface and the renderer must
# show the same pixels. usage: present_paths.sh PRESENT_PATHS   (exit 77: no Xvfb)
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PRESENT_PATHS" >&2; exit 2; }
command -v Xvfb > /dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/ansimal-present.XXXXXX")
# -displayfd: the server picks a free display, so runs side by side never clash.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3> "$dir/display" > "$dir/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
[ -s "$dir/display" ] || { cat "$dir/xvfb.log"; echo "Xvfb did not start"; exit 1; }
DISPLAY=:$(tr -d '\n' < "$dir/display") SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$1"
