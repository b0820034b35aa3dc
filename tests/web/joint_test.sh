#!/usr/bin/env bash
# The page joined to a room of ansimal-server in headless Chromium (joint_page.mjs drives it),
# with playwright-core installed as browser_test.sh installs it.
# usage: joint_test.sh SITE_DIR SERVER_TOOL EVIDENCE_DIR NODE_DIR
# exit 77: no Chromium on this machine.
set -euo pipefail
here=$(cd "${0%/*}" && pwd)
[ $# -eq 4 ] || { echo "usage: $0 SITE_DIR SERVER_TOOL EVIDENCE_DIR NODE_DIR" >&2; exit 2; }
site=$1 server=$2 evidence=$3 node_dir=$4
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "skipped: Chromium is not installed (scripts/install-deps.sh web installs it)"
  exit 77
fi
[ -f "$site/ansimal.wasm" ] || { echo "no page in $site: build it with make web" >&2; exit 1; }
bash "$here/browser_test.sh" --setup "$node_dir"
cp "$here"/*.mjs "$node_dir/"
exec node "$node_dir/joint_page.mjs" "$site" "$browser" "$server" "$evidence"
