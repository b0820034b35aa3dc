#!/usr/bin/env bash
# The editor started with a file, for real, in a window on a private X server: the picture is
# on the canvas once the About box is gone, the window is named after it, and "Speichern"
# starts in the file's folder, where the copy keeps the file's SAUCE record.
# usage: start_file_session.sh EDITOR SCREEN_PROBE CONVERTER EVIDENCE_DIR
#        (exit 77: Xvfb or xdotool missing)
set -euo pipefail
here=$(cd "${0%/*}" && pwd)
# shellcheck source=tests/e2e/xsession.sh
. "$here/xsession.sh"

[ $# -eq 4 ] || { echo "usage: $0 EDITOR SCREEN_PROBE CONVERTER EVIDENCE_DIR" >&2; exit 2; }
converter=$(realpath "$3")
xs_need_tools
rm -rf "$4"
art=$(mktemp -d "${TMPDIR:-/tmp}/ansimal-art.XXXXXX")
cleanup() { xs_stop; rm -rf "$art"; }
trap cleanup EXIT
# Row 1 starts with a red H on blue; then a SAUCE record with an old date.
{
  printf '\r\n\033[31m\033[44mH\r\n\033[0m\r\n\032'
  printf 'SAUCE00%-35s%-20s%-20s19950901' 'Sonnenaufgang' 'Anna' 'Gruppe'
  printf '\000\000\000\000\001\001\120\000\002\000\000\000\000\000\000\000'
  printf '%-22s' 'IBM VGA'
} > "$art/bild.ans"
[ "$(wc -c < "$art/bild.ans")" = $((22 + 128)) ] || xs_fail "the sample file is not as meant"

XS_ARGS=("$art/bild.ans")
xs_start "$1" "$2" "$4"
trap cleanup EXIT
xs_dismiss_about
xs_wait_pixels "the picture on the canvas" 0 18 ff0000 2 18 0000ff
xs_wait_title "ansimal – bild.ans"

xs_save_ansi "kopie.ans"
for _ in $(seq 50); do [ -s "$art/kopie.ans" ] && break; sleep 0.1; done
[ -s "$art/kopie.ans" ] || xs_fail "kopie.ans is not in the start file's folder"
"$converter" "$art/bild.ans" "$art/expected.ans" || xs_fail "the converter failed"
cmp -s "$art/expected.ans" "$art/kopie.ans" ||
  xs_fail "kopie.ans is not the picture with its SAUCE record, as the converter writes it"
tail -c 128 "$art/kopie.ans" | grep -q "^SAUCE00Sonnenaufgang" || xs_fail "the record is not at the end"
xs_log "kopie.ans in the start file's folder, with the record"
