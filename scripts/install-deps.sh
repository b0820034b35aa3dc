#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those that are missing.
# With the argument "bench", also what bench/run.py compares and drives the editor with; with
# "web", the toolchain of the browser build and the browser its test runs in.
set -euo pipefail
packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev libx11-dev libgtest-dev libbenchmark-dev
          libdeflate-dev clang-14 libclang-rt-14-dev xvfb xdotool xclip x11-utils figlet
          acl desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin
          python3 console-data console-setup-linux ansilove libboost-dev libboost-system-dev libssl-dev openssl)
[ "${1:-}" = bench ] && packages+=(python3 hyperfine libx11-6 libxtst6)
[ "${1:-}" = web ] && packages+=(emscripten chromium nodejs python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# Several builds may install at once: wait for the package lock instead of failing on it.
wait_lock=(-o DPkg::Lock::Timeout=900)
$sudo apt-get "${wait_lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
