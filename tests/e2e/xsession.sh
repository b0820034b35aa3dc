# Drives the real editor in its window on a private X server (Xvfb) with synthetic input
# (xdotool, XTest): every press and every release is its own event, as a user makes them.
# Positions are given in pixels of the 640x350 screen and mapped into the window through
# the 4:3 view the window opens in. F12 screenshots are read back with screen_probe so that
# a step waits until the screen shows what it waits for, not for a guessed time.
# Sourced by the window tests (tests/e2e, tests/install) and docs/make_screenshots.sh.

XS_SKIP=77                 # CTest's SKIP_RETURN_CODE for a machine without the tools
XS_SCREEN=1600x1200x24     # big enough for the editor's preferred 1280x960 window
XS_TIMEOUT=${XS_TIMEOUT:-60}  # seconds any one wait may take: a hang, not a busy machine
XS_HOLD=0.15               # seconds a button stays down
XS_KEY_HOLD=0.05           # seconds a key stays down
XS_GAP=0.08                # seconds between two events
XS_RETRY=4                 # seconds a click's effect may take before the click is repeated

# Screen colours as the editor's colour table shows them.
XS_BLACK=000000 XS_DARK=514528 XS_MIDDLE=a69255 XS_LIGHT=ffdf86 XS_DARKEST=302414
XS_WHITE=ffffff XS_GREEN=00ff00

XS_EDITOR="" XS_PROBE="" XS_DIR="" XS_KEEP=""
XS_ARGS=()                 # the editor's command line, set before xs_start
XS_XVFB_PID="" XS_APP_PID="" XS_WID=""
XS_VIEW_X=0 XS_VIEW_Y=0 XS_VIEW_W=640 XS_VIEW_H=350

xs_log() { echo "[$(date +%T.%N | cut -c1-12)] $*"; }

# Exits with the skip code when a tool of the X tests is missing (scripts/install-deps.sh
# installs them).
xs_need_tools() {
  local t
  for t in Xvfb xdotool xprop; do
    if ! command -v "$t" > /dev/null; then
      echo "SKIP: $t is not installed (scripts/install-deps.sh installs it)"
      exit "$XS_SKIP"
    fi
  done
}

# xs_session EDITOR PROBE KEEP_DIR: how a window test begins, from its three arguments: the
# tools checked, the evidence of an earlier run removed, the editor started.
xs_session() {
  [ $# -eq 3 ] || { echo "usage: $0 EDITOR SCREEN_PROBE EVIDENCE_DIR" >&2; exit 2; }
  xs_need_tools
  rm -rf "$3"
  xs_start "$1" "$2" "$3"
}

# xs_session_with_tool TOOL_NAME EDITOR PROBE TOOL KEEP_DIR: the same for a window test that
# takes one tool more; its full path is left in XS_TOOL.
xs_session_with_tool() {
  local name=$1
  shift
  [ $# -eq 4 ] || { echo "usage: $0 EDITOR SCREEN_PROBE $name EVIDENCE_DIR" >&2; exit 2; }
  XS_TOOL=$(realpath "$3")
  xs_session "$1" "$2" "$4"
}
XS_TOOL=""

# xs_start EDITOR PROBE KEEP_DIR: a fresh folder as the editor's start folder and HOME, a
# private X server, the editor in it; returns once its window is mapped. KEEP_DIR receives
# the evidence of a failure.
xs_start() {
  XS_EDITOR=$(realpath "$1") XS_PROBE=$(realpath "$2") XS_KEEP=$(realpath -m "$3")
  XS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/ansimal-e2e.XXXXXX")
  trap xs_stop EXIT
  local fdfile=$XS_DIR/.display
  # -displayfd: the server picks a free display and writes its number, so runs never clash.
  Xvfb -displayfd 3 -screen 0 "$XS_SCREEN" -nolisten tcp -noreset 3> "$fdfile" \
    > "$XS_DIR/.xvfb.log" 2>&1 &
  XS_XVFB_PID=$!
  local waited=0
  until [ -s "$fdfile" ]; do
    if ! kill -0 "$XS_XVFB_PID" 2> /dev/null || ((waited >= XS_TIMEOUT * 10)); then
      cat "$XS_DIR/.xvfb.log"
      xs_fail "Xvfb did not start"
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  export DISPLAY=:$(tr -d '\n' < "$fdfile")
  xs_log "Xvfb on $DISPLAY, start folder $XS_DIR"
  xs_launch
}

# xs_launch: the editor (again) in the start folder on the running X server; returns once its
# window is mapped. HOME and XDG_STATE_HOME lie in the start folder, so its recovery copies
# never touch the user's own.
xs_launch() {
  # X11 even on a Wayland desktop; no sound card wanted.
  (cd "$XS_DIR" && HOME=$XS_DIR XDG_STATE_HOME=$XS_DIR/.local/state SDL_VIDEODRIVER=x11 \
    SDL_AUDIODRIVER=dummy exec "$XS_EDITOR" "${XS_ARGS[@]}" >> "$XS_DIR/.editor.log" 2>&1) &
  XS_APP_PID=$!
  local deadline=$((SECONDS + XS_TIMEOUT))
  until XS_WID=$(xdotool search --onlyvisible --name '^ansimal( |$)' 2> /dev/null | head -n 1) &&
    [ -n "$XS_WID" ]; do
    kill -0 "$XS_APP_PID" 2> /dev/null || xs_fail "the editor ended before its window appeared"
    ((SECONDS < deadline)) || xs_fail "the editor's window did not appear"
    sleep 0.1
  done
  xs_measure_view
  timeout 5 xdotool windowfocus --sync "$XS_WID" 2> /dev/null || true
  xs_move 320 175
}

# Where the 640x350 screen lies in the window: the largest 4:3 rectangle, centred.
xs_measure_view() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$XS_WID")"
  XS_VIEW_W=$WIDTH XS_VIEW_H=$((WIDTH * 3 / 4))
  if ((XS_VIEW_H > HEIGHT)); then XS_VIEW_H=$HEIGHT XS_VIEW_W=$((HEIGHT * 4 / 3)); fi
  XS_VIEW_X=$(((WIDTH - XS_VIEW_W) / 2)) XS_VIEW_Y=$(((HEIGHT - XS_VIEW_H) / 2))
  xs_log "window ${WIDTH}x${HEIGHT}, screen shown at ${XS_VIEW_X},${XS_VIEW_Y} ${XS_VIEW_W}x${XS_VIEW_H}"
}

# The window point at the middle of screen pixel (x, y).
xs_window_point() {
  echo "$((XS_VIEW_X + (2 * $1 + 1) * XS_VIEW_W / 1280)) $((XS_VIEW_Y + (2 * $2 + 1) * XS_VIEW_H / 700))"
}

xs_move() {
  # shellcheck disable=SC2046
  xdotool mousemove --window "$XS_WID" $(xs_window_point "$1" "$2")
  sleep "$XS_GAP"
}

# A left click at screen pixel (x, y): move, press, hold, release.
xs_click() {
  xs_move "$1" "$2"
  xdotool mousedown 1
  sleep "$XS_HOLD"
  xdotool mouseup 1
  sleep "$XS_GAP"
}

# A drag with the left button from screen pixel (x1, y1) to (x2, y2), as a hand makes it.
xs_drag() {
  xs_move "$1" "$2"
  xdotool mousedown 1
  sleep "$XS_HOLD"
  xs_move $((($1 + $3) / 2)) $((($2 + $4) / 2))
  xs_move "$3" "$4"
  sleep "$XS_HOLD"
  xdotool mouseup 1
  sleep "$XS_GAP"
}

# The click that dismisses the About box is short: the box returns on the press, and a
# button still down when the main loop starts is a press on the canvas there.
xs_dismiss_about() {
  xs_wait_pixels "About box shown" 630 195 "$XS_DARK"
  xs_move 320 140
  xdotool mousedown 1
  sleep 0.02
  xdotool mouseup 1
  sleep "$XS_GAP"
  xs_wait_pixels "About box gone" 630 195 "$XS_BLACK"
}

# Types a name into the open file dialog's name field in place of its five-character mask
# ("*.ans", "*.chr"), and takes it with Return.
xs_file_dialog_name() {
  xs_click 250 62
  for _ in 1 2 3 4 5; do xs_key BackSpace; done
  xs_type "$1"
  xs_key Return
}

# "Datei" > "Speichern" under a name typed into the file dialog, as "Ansi"; returns once the
# canvas is back. Pixels of the format box: the fill left of its buttons, the "Ansi" button.
xs_save_ansi() {
  xs_menu_item 1 2
  xs_wait_file_dialog
  xs_file_dialog_name "$1"
  xs_wait_pixels "format box open" 205 145 "$XS_DARK" 268 140 "$XS_MIDDLE"
  xs_click 290 134              # "Ansi"
  xs_wait_pixels "back at the canvas" 205 145 "$XS_BLACK" 444 190 "$XS_BLACK"
}

# Waits until the window's title (its UTF-8 name, _NET_WM_NAME) is the one given.
xs_wait_title() {
  local want=$1 title="" deadline=$((SECONDS + XS_TIMEOUT))
  while :; do
    title=$(xprop -id "$XS_WID" -notype _NET_WM_NAME | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
    [ "$title" = "$want" ] && break
    ((SECONDS < deadline)) || xs_fail "window title '$title', wanted '$want'"
    sleep 0.1
  done
  xs_log "window title '$title'"
}

# One key by its X keysym name, with the modifiers named after it held around it.
xs_key() {
  local key=$1 m
  shift
  for m in "$@"; do xdotool keydown "$m"; done
  xdotool keydown "$key"
  sleep "$XS_KEY_HOLD"
  xdotool keyup "$key"
  for m in "$@"; do xdotool keyup "$m"; done
  sleep "$XS_GAP"
}

# Types text of letters, digits, blanks and . , - ! : one key press a character.
xs_type() {
  local text=$1 i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case $c in
      [a-z0-9]) xs_key "$c" ;;
      [A-Z]) xs_key "${c,,}" Shift_L ;;
      ' ') xs_key space ;;
      .) xs_key period ;;
      ,) xs_key comma ;;
      -) xs_key minus ;;
      !) xs_key 1 Shift_L ;;
      *) xs_fail "xs_type cannot type '$c'" ;;
    esac
  done
}

xs_list_shots() { (cd "$XS_DIR" && ls ansimal-[0-9]*.png 2> /dev/null) | sort; }

# Takes an F12 screenshot and prints its path once it reads whole; prints nothing when none
# comes (this runs in a command substitution, where exiting ends nothing but itself).
xs_shot() {
  local before new n
  before=$(xs_list_shots)
  xs_key F12
  for ((n = 0; n < XS_TIMEOUT * 20; n++)); do
    new=$(comm -13 <(echo "$before") <(xs_list_shots) | head -n 1)
    if [ -n "$new" ] && "$XS_PROBE" "$XS_DIR/$new" 0 0 > /dev/null 2>&1; then
      echo "$XS_DIR/$new"
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# xs_wait_pixels WHAT X Y RGB [X Y RGB ...]: screenshots until every pixel shows its colour.
xs_wait_pixels() {
  local what=$1 deadline shot want got args=() i
  shift
  local points=("$@")
  for ((i = 0; i < ${#points[@]}; i += 3)); do args+=("${points[i]}" "${points[i + 1]}"); done
  want=""
  for ((i = 2; i < ${#points[@]}; i += 3)); do want+="${points[i]} "; done
  deadline=$((SECONDS + XS_TIMEOUT))
  while :; do
    shot=$(xs_shot) || xs_fail "F12 gave no screenshot"
    got=$("$XS_PROBE" "$shot" "${args[@]}" | tr '\n' ' ')
    if [ "$got" = "$want" ]; then
      rm -f "$shot"
      xs_log "$what"
      return 0
    fi
    if ((SECONDS >= deadline)); then
      XS_LAST_SHOT=$shot
      xs_fail "waited ${XS_TIMEOUT}s for $what: pixels show $got, wanted $want"
    fi
    rm -f "$shot"
    sleep 0.1
  done
}
XS_LAST_SHOT=""

# xs_until_count some|none SECONDS X1 Y1 X2 Y2 RGB: screenshots until some pixel (or none)
# of the rectangle shows the colour; false when the time runs out (the last shot stays in
# XS_LAST_SHOT, its count in XS_LAST_COUNT).
xs_until_count() {
  local want=$1 deadline=$((SECONDS + $2)) shot
  shift 2
  while :; do
    shot=$(xs_shot) || xs_fail "F12 gave no screenshot"
    XS_LAST_COUNT=$("$XS_PROBE" "$shot" --count "$@")
    if { [ "$want" = some ] && ((XS_LAST_COUNT > 0)); } || { [ "$want" = none ] && ((XS_LAST_COUNT == 0)); }; then
      rm -f "$shot"
      return 0
    fi
    if ((SECONDS >= deadline)); then
      rm -f "$XS_LAST_SHOT"
      XS_LAST_SHOT=$shot
      return 1
    fi
    rm -f "$shot"
    sleep 0.1
  done
}
XS_LAST_COUNT=0

# xs_until_some SECONDS X1 Y1 X2 Y2 RGB: until a pixel of the rectangle shows the colour.
xs_until_some() { xs_until_count some "$@"; }

# xs_wait_some WHAT X1 Y1 X2 Y2 RGB: as xs_until_some, failing the test after XS_TIMEOUT.
xs_wait_some() {
  local what=$1
  shift
  xs_until_some "$XS_TIMEOUT" "$@" ||
    xs_fail "waited ${XS_TIMEOUT}s for $what: no pixel of $1,$2-$3,$4 shows $5"
  xs_log "$what"
}

# xs_wait_none WHAT X1 Y1 X2 Y2 RGB: screenshots until no pixel of the rectangle shows the
# colour; fails the test after XS_TIMEOUT.
xs_wait_none() {
  local what=$1
  shift
  xs_until_count none "$XS_TIMEOUT" "$@" ||
    xs_fail "waited ${XS_TIMEOUT}s for $what: $XS_LAST_COUNT pixels of $1,$2-$3,$4 still show $5"
  xs_log "$what"
}

# xs_click_until WHAT X Y X1 Y1 X2 Y2 RGB: a click the main loop takes, repeated until the
# rectangle shows the colour. The mouse driver queues every press and release, but the main
# loop reads the buttons twice before it acts, so a click that arrives while the program is
# still busy drawing is read as press and release at once and does nothing, as on a real PC.
xs_click_until() {
  local what=$1 x=$2 y=$3 attempt
  shift 3
  for attempt in 1 2 3; do
    xs_click "$x" "$y"
    if xs_until_some "$XS_RETRY" "$@"; then
      xs_log "$what"
      return 0
    fi
    xs_log "$what: nothing yet after click $attempt"
  done
  xs_fail "$what: three clicks at $x,$y and no pixel of $1,$2-$3,$4 shows $5"
}

# xs_menu_item MENU ITEM: opens menu 1 "Datei", 2 "Bearbeiten" or 3 "Effekte" and picks its
# item ITEM (0 first, separators counted). The press waits until the item shows highlighted,
# so that a step that goes wrong fails where it went wrong.
xs_menu_item() {
  local m=$(($1 - 1)) item=$2
  local title_x=(20 100 170) x1=(0 55 150) x2=(80 200 295) y2=(80 80 120)
  local top=$((10 + 10 * item))
  xs_click_until "menu $1 open" "${title_x[m]}" 4 "${x2[m]}" $((y2[m] - 5)) "${x2[m]}" \
    $((y2[m] - 5)) "$XS_LIGHT"
  xs_move $((x1[m] + 10)) $((top + 4))
  xs_wait_some "item $item of menu $1 highlighted" $((x1[m] + 1)) "$top" $((x2[m] - 1)) \
    $((top + 7)) "$XS_LIGHT"
  xs_click $((x1[m] + 10)) $((top + 4))
}

# Canvas cell (x, y) in screen pixels: its corners X1 Y1 X2 Y2, and its middle X Y.
xs_cell() { echo $((8 * $1)) $((8 * $2 + 10)) $((8 * $1 + 7)) $((8 * $2 + 17)); }
xs_cell_middle() { echo $((8 * $1 + 4)) $((8 * $2 + 14)); }

# The editor is back in its main loop after a box: the cursor mark, the medium shade put with
# XOR, shows light pixels on the empty canvas cell (x, y).
xs_wait_cursor_at() {
  # shellcheck disable=SC2046
  xs_wait_some "cursor mark at ($1, $2)" $(xs_cell "$1" "$2") "$XS_LIGHT"
}

# A click on the empty canvas cell (x, y), repeated until the cursor mark shows there.
xs_click_cell() {
  # shellcheck disable=SC2046
  xs_click_until "cursor at ($1, $2)" $(xs_cell_middle "$1" "$2") $(xs_cell "$1" "$2") "$XS_LIGHT"
}

# Foreground (VG) or background (HG) colour N from the swatches, until its mark shows.
xs_fore() {
  local x=$((465 + 18 * $1))
  xs_click_until "foreground $1" $((x + 8)) 261 $((x + 3)) 257 $((x + 12)) 265 "$XS_DARKEST"
}
xs_back() {
  local x=$((465 + 18 * $1))
  xs_click_until "background $1" $((x + 8)) 276 $((x + 3)) 272 $((x + 12)) 280 "$XS_DARKEST"
}

# The file dialog is taking clicks once its lists are drawn; the drive entries come last
# and always fill the first directory row.
xs_wait_file_dialog() {
  xs_wait_some "file dialog open" 320 84 416 97 "$XS_WHITE"
}

# Waits for the editor to end and puts its exit code into XS_EXIT_CODE.
xs_wait_exit() {
  local n
  for ((n = 0; n < XS_TIMEOUT * 10; n++)); do
    if ! kill -0 "$XS_APP_PID" 2> /dev/null; then
      XS_EXIT_CODE=0
      wait "$XS_APP_PID" || XS_EXIT_CODE=$?
      XS_APP_PID=""
      return 0
    fi
    sleep 0.1
  done
  xs_fail "the editor did not end within ${XS_TIMEOUT}s"
}

# Keeps the evidence (last screenshot, a fresh one if the editor still runs, its output) and
# ends the test.
xs_fail() {
  echo "FAIL: $*" >&2
  if [ -n "$XS_KEEP" ] && [ -n "$XS_DIR" ]; then
    mkdir -p "$XS_KEEP"
    [ -n "$XS_LAST_SHOT" ] && [ -f "$XS_LAST_SHOT" ] && cp "$XS_LAST_SHOT" "$XS_KEEP/last-screen.png"
    if [ -n "$XS_APP_PID" ] && kill -0 "$XS_APP_PID" 2> /dev/null && [ -n "$XS_WID" ]; then
      xdotool keydown F12 && sleep "$XS_HOLD" && xdotool keyup F12 && sleep 0.5
    fi
    cp "$XS_DIR"/ansimal-*.png "$XS_KEEP/" 2> /dev/null || true
    local last
    last=$(ls "$XS_KEEP"/ansimal-*.png 2> /dev/null | tail -n 1)
    [ -z "$last" ] && [ -f "$XS_KEEP/last-screen.png" ] && last=$XS_KEEP/last-screen.png
    if [ -n "$last" ]; then
      echo "--- the screen at the end, one character per 8x8 pixels (${last##*/}) ---" >&2
      "$XS_PROBE" "$last" --sketch >&2 || true
    fi
    cp "$XS_DIR/.editor.log" "$XS_KEEP/editor.log" 2> /dev/null || true
    ls -la "$XS_DIR" > "$XS_KEEP/start-folder.txt" 2>&1
    echo "evidence kept in $XS_KEEP:" >&2
    ls "$XS_KEEP" >&2
    echo "--- editor output ---" >&2
    cat "$XS_DIR/.editor.log" >&2 2> /dev/null
  fi
  exit 1
}

# Ends what xs_start started, by its process ids, and removes the start folder. The editor
# gets SIGKILL, which leaves nothing to wait for.
xs_stop() {
  if [ -n "$XS_APP_PID" ]; then
    kill -KILL "$XS_APP_PID" 2> /dev/null || true
    wait "$XS_APP_PID" 2> /dev/null || true
  fi
  if [ -n "$XS_XVFB_PID" ]; then
    kill "$XS_XVFB_PID" 2> /dev/null || true
    wait "$XS_XVFB_PID" 2> /dev/null || true
  fi
  XS_APP_PID="" XS_XVFB_PID=""
  if [ -n "$XS_DIR" ]; then rm -rf "$XS_DIR"; fi
  XS_DIR=""
}
