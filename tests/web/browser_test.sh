#!/usr/bin/env bash
# The built page in headless Chromium (browser_session.mjs drives it), with playwright-core
# installed from the committed lock into a folder of the build, once.
# usage: browser_test.sh SITE_DIR CONVERT_TOOL MAIN_SCREEN_PNG EVIDENCE_DIR NODE_DIR
#        browser_test.sh --setup NODE_DIR   (only the install, for the benchmarks)
# exit 77: no Chromium on this machine.
set -euo pipefail
here=$(cd "${0%/*}" && pwd)

install_playwright() {
  mkdir -p "$1"
  # Tests that run side by side install into the same folder one after the other.
  exec 9> "$1/.install-lock"
  flock 9
  if ! cmp -s "$here/package-lock.json" "$1/package-lock.json" ||
     [ ! -f "$1/node_modules/playwright-core/package.json" ]; then
    cp "$here/package.json" "$here/package-lock.json" "$1/"
    (cd "$1" && npm ci --no-audit --no-fund --loglevel=error)
  fi
  exec 9>&-
}

if [ "${1:-}" = --setup ] && [ $# -eq 2 ]; then
  install_playwright "$2"
  exit 0
fi
[ $# -eq 5 ] || { echo "usage: $0 SITE_DIR CONVERT_TOOL MAIN_SCREEN_PNG EVIDENCE_DIR NODE_DIR" >&2; exit 2; }
site=$1 convert=$2 golden=$3 evidence=$4 node_dir=$5

browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "skipped: Chromium is not installed (scripts/install-deps.sh web installs it)"
  exit 77
fi
[ -f "$site/ansimal.wasm" ] || { echo "no page in $site: build it with make web" >&2; exit 1; }

install_playwright "$node_dir"
# Node finds playwright-core beside the script that imports it.
cp "$here"/*.mjs "$node_dir/"
exec node "$node_dir/browser_session.mjs" "$site" "$browser" "$convert" "$golden" "$evidence"
