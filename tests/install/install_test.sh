#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the layout a desktop expects (programs,
# font modules, desktop entry, icons, manual pages), the desktop entry and the file type as the
# desktop's own tools see them; then starts the installed editor on a
# private X server and opens its text generator with a font module that exists only in the
# installed font folder, which proves that drive D: is that folder.
# usage: install_test.sh BUILD_DIR SCREEN_PROBE EVIDENCE_DIR
#        (exit 77 after the layout checks when Xvfb or xdotool is missing)
set -euo pipefail
here=$(cd "${0%/*}" && pwd)
# shellcheck source=tests/e2e/xsession.sh
. "$here/../e2e/xsession.sh"

[ $# -eq 3 ] || { echo "usage: $0 BUILD_DIR SCREEN_PROBE EVIDENCE_DIR" >&2; exit 2; }
build=$1 probe=$(realpath "$2") evidence=$3
prefix=$(mktemp -d "${TMPDIR:-/tmp}/ansimal-prefix.XXXXXX")
cleanup() { xs_stop; rm -rf "$prefix"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; fail "cmake --install failed"; }
install_log=$(cat "$prefix.log")
rm -f "$prefix.log"
trap cleanup EXIT

for f in bin/ansimal bin/ansimal-convert bin/ansimal-server; do
  [ -x "$prefix/$f" ] || fail "$f is not installed as a program"
done
for f in share/ansimal/fonts/{blocks,lines,shade}.chr share/ansimal/fonts/ansimal.tdf share/applications/ansimal.desktop \
  share/man/man1/ansimal.1 share/man/man1/ansimal-convert.1 share/man/man1/ansimal-server.1; do
  [ -s "$prefix/$f" ] || fail "$f is missing"
done
echo "programs, font modules, desktop entry and manual pages installed"

desktop=$prefix/share/applications/ansimal.desktop
for line in '[Desktop Entry]' 'Type=Application' 'Name=ansimal' 'Icon=ansimal' \
  'Categories=Graphics;2DGraphics;RasterGraphics;'; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks the line $line"
done
grep -q '^Comment=.' "$desktop" && grep -q '^Comment\[de\]=.' "$desktop" ||
  fail "the desktop entry lacks an English or a German comment"

# The file type, registered as the desktop does it; a prefix of its own is not one the desktop
# reads, so the install says what to run instead of running it.
for tool in desktop-file-validate update-desktop-database update-mime-database xdg-mime gio; do
  command -v "$tool" > /dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the desktop entry"
grep -qxF 'Exec=ansimal %f' "$desktop" && grep -qxF 'MimeType=text/x-ansi;' "$desktop" ||
  fail "the desktop entry does not open ANSI files"
[ -s "$prefix/share/mime/packages/ansimal.xml" ] || fail "the file type is not installed"
grep -q 'update-mime-database PREFIX/share/mime' <<< "$install_log" ||
  fail "the install into a prefix of its own does not say how to register the file type"
update-mime-database "$prefix/share/mime" 2> /dev/null
update-desktop-database "$prefix/share/applications"
samples=$(mktemp -d "${TMPDIR:-/tmp}/ansimal-types.XXXXXX")
printf 'Hi\r\n\033[0m\r\n' > "$samples/bild.ans"
{ printf 'Hi\r\n\032'; printf 'SAUCE00%-121s' 'Titel'; } > "$samples/ohne-endung"
printf 'Hallo\n' > "$samples/brief.txt"
# GLib's own lookup, which xdg-mime takes on a GNOME desktop, over the prefix's databases only.
query() {
  XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$samples/none" \
    XDG_CURRENT_DESKTOP=GNOME xdg-mime query "$@"
}
for pair in bild.ans:text/x-ansi ohne-endung:text/x-ansi brief.txt:text/plain; do
  type=$(query filetype "$samples/${pair%%:*}")
  [ "$type" = "${pair#*:}" ] || { rm -rf "$samples"; fail "${pair%%:*} is $type, wanted ${pair#*:}"; }
done
default=$(query default text/x-ansi)
rm -rf "$samples"
[ "$default" = ansimal.desktop ] || fail "ANSI files open with '$default', wanted ansimal.desktop"
echo "desktop entry valid, .ans and SAUCE-marked files are text/x-ansi and open with ansimal"

# Each icon is square at its folder's size: its last pixel reads, the one beyond does not.
for size in 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/ansimal.png
  [ -s "$icon" ] || fail "the ${size}x${size} icon is missing"
  "$probe" "$icon" $((size - 1)) $((size - 1)) > /dev/null || fail "$icon is smaller than $size"
  ! "$probe" "$icon" "$size" 0 > /dev/null 2>&1 || fail "$icon is wider than $size"
  ! "$probe" "$icon" 0 "$size" > /dev/null 2>&1 || fail "$icon is taller than $size"
done
echo "icons of 64, 128 and 256 pixels installed"

if command -v man > /dev/null; then
  for page in ansimal ansimal-convert ansimal-server; do
    warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1" 2>&1 > /dev/null)
    [ -z "$warnings" ] || fail "$page.1 has roff warnings: $warnings"
  done
  echo "manual pages format without warnings"
fi

"$prefix/bin/ansimal-convert" --help | grep -q '^usage: ansimal-convert' ||
  fail "the installed ansimal-convert does not run"

xs_need_tools
# A fourth module, a copy of blocks.chr, sorts last in the installed folder alone: a source
# tree or another installation behind drive D: has no fourth file row to pick.
cp "$prefix/share/ansimal/fonts/blocks.chr" "$prefix/share/ansimal/fonts/zz.chr"
rm -rf "$evidence"
xs_start "$prefix/bin/ansimal" "$probe" "$evidence"
trap cleanup EXIT

xs_dismiss_about
xs_menu_item 3 10                # "Effekte" > "Textgenerator"
xs_wait_file_dialog
xs_click 360 132                 # directory row 3: the drives sort first, "LW D:" is the fourth
xs_wait_some "fourth font module listed" 189 126 288 139 "$XS_WHITE"
# File row 3 until its name stands in the name field: "ZZ.CHR" has a sixth letter, the mask
# "*.CHR" has not.
xs_click_until "zz.chr in the name field" 230 132 232 56 239 69 "$XS_WHITE"
xs_click 343 62                  # "OK"
xs_wait_pixels "text generator open with zz.chr from the installed font folder" 610 225 "$XS_DARK"
