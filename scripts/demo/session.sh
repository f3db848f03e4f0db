# shellcheck shell=bash source-path=SCRIPTDIR
# Shared by the demo (scripts/demo/demo.sh) and the end-to-end tests (tests/e2e): a display (Xvfb with
# a window manager, unless one is given), a demo system root and product folder, a loopback sign-up
# receiver named in the root's hosts file, the installer started as a person would, helpers that click
# and type with xdotool, take screenshots and read shortcut files back. Source it, pick the platform
# with session_platform (linux: build/setup; wine: setup.exe under Wine), then call session_start.
# Every process started here is remembered by PID and ended by session_stop.

SESSION_PIDS=()
# Every wait for the program is this many times as long (1 by default): where i386 code runs through an
# emulator, the i686 program takes ten times as long for everything it does.
E2E_PATIENCE=${E2E_PATIENCE:-1}
SESSION_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SESSION_REPO=$(cd "$SESSION_DIR/../.." && pwd)
SESSION_PLATFORM=""
source "$SESSION_REPO/tests/support/xvfb.sh"
source "$SESSION_DIR/product.sh"

session_log() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*" >&2; }

# session_platform linux|wine: sources the platform's hooks (scripts/demo/NAME_session.sh), which every
# session of this shell then uses. Each platform file defines:
#   SESSION_SIGNUP_ADDRESS   the receiver's loopback address unless session_start is given one
#   PAGE_PROBE_OFFSETS       see page_of_main
#   platform_prepare BUILD_DIR      status 1, saying why, when this machine cannot run the build
#   platform_make_root              sets WINROOT (exported) and makes the system root
#   platform_make_product           the demo product in $PRODUCT (make_product, product.sh) with the
#                                   platform's programs as vantro.exe and uninst1.exe
#   platform_exec_setup [CMD...]    execs the installer (in the product folder; CMD execs it in turn)
#   platform_exec_product_window    execs the demo product's window, a running copy of the product
#   platform_stop                   after the session's processes ended: whatever else of it is left
#   reg_value HIVE KEY NAME         a string value, unquoted ("" when absent); HIVE names the hive file
#   reg_has_key HIVE KEY            of the system root (system.reg, user.reg), where the platform has one
session_platform() {
  case $1 in
    linux)
      # shellcheck source=linux_session.sh
      source "$SESSION_DIR/linux_session.sh"
      ;;
    wine)
      # shellcheck source=wine_session.sh
      source "$SESSION_DIR/wine_session.sh"
      ;;
    *) session_log "no session platform '$1' (linux or wine)"; return 1 ;;
  esac
  SESSION_PLATFORM=$1
}

# session_start BUILD_DIR WORK_DIR [SIGNUP_ADDRESS]
session_start() {
  [ -n "$SESSION_PLATFORM" ] || { session_log "session_start before session_platform"; return 1; }
  platform_prepare "$1" || return 1
  BUILD=$(cd "$1" && pwd)
  WORK=$2
  SIGNUP_ADDRESS=${3:-$SESSION_SIGNUP_ADDRESS}
  mkdir -p "$WORK"
  WORK=$(cd "$WORK" && pwd)
  PRODUCT="$WORK/product"
  SHOTS="$WORK/screenshots"
  RECEIVED="$WORK/received"
  mkdir -p "$SHOTS" "$RECEIVED"
  # The installer seeds the rest of the root on first use; the hosts file is ours, so it is made first.
  platform_make_root || { session_log "could not make the system root $WINROOT"; return 1; }
  session_write_hosts
  platform_make_product
  if [ -z "${SESSION_USE_DISPLAY:-}" ]; then session_start_display || return 1; fi
  session_start_receiver
}

# The root's hosts file: the sign-up host is the session's receiver.
session_write_hosts() {
  mkdir -p "$WINROOT/drive_c/windows/system32/drivers/etc"
  printf '# demo hosts\r\n127.0.0.1 localhost\r\n%s signup.vantiro.example\r\n' "$SIGNUP_ADDRESS" \
    >"$WINROOT/drive_c/windows/system32/drivers/etc/hosts"
}


session_start_display() {
  if ! start_xvfb "$WORK/xvfb.log"; then
    session_log "Xvfb did not come up (see $WORK/xvfb.log)"
    return 1
  fi
  SESSION_PIDS+=("$XVFB_PID")
  if command -v openbox >/dev/null; then
    openbox >"$WORK/openbox.log" 2>&1 &
    SESSION_PIDS+=("$!")
    # Ready once it has announced itself on the root window; windows mapped before that get no frame.
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.05
    done
  fi
  session_log "display $DISPLAY"
}

session_start_receiver() {
  local pid
  for _ in $(seq 10); do
    python3 "$SESSION_DIR/signup_receiver.py" "$SIGNUP_ADDRESS" 9000 "$RECEIVED" \
      >"$WORK/receiver.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do
      [ -f "$RECEIVED/ready" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then  # only a live process is remembered: its PID is not reused
      SESSION_PIDS+=("$pid")
      [ -f "$RECEIVED/ready" ] && return 0
      break
    fi
    wait "$pid" 2>/dev/null || true # its failure is read from its log below
    # Another session's receiver holds the address: any other loopback address serves as well.
    grep -q 'Address already in use' "$WORK/receiver.log" || break
    SIGNUP_ADDRESS=127.0.$((RANDOM % 250 + 1)).$((RANDOM % 250 + 1))
    session_write_hosts
  done
  session_log "the sign-up receiver did not start (see $WORK/receiver.log)"
  return 1
}

# Starts the installer in the product folder, as a person would; SETUP_PID names it. Arguments, if any,
# are a command that execs the installer in turn (e.g. setpriv to run it as another user).
session_run_setup() {
  (cd "$PRODUCT" && platform_exec_setup "$@") >"$WORK/setup.log" 2>&1 &
  SETUP_PID=$!
  SESSION_PIDS+=("$SETUP_PID")
}

# start_vantiro_window: the demo product's window, a running copy for the installer to find.
start_vantiro_window() {
  platform_exec_product_window >"$WORK/vantiro.log" 2>&1 &
  SESSION_PIDS+=("$!")
}

# session_wait_setup [SECONDS]: waits until the installer has ended (at most SECONDS, 60 by default; 0
# waits for as long as a person takes); its exit code is the function's, 124 when it did not end.
session_wait_setup() {
  local code=0 limit=${1:-60} i
  if ((limit > 0)); then
    for ((i = 0; i < limit * 10 * E2E_PATIENCE; i++)); do kill -0 "$SETUP_PID" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$SETUP_PID" 2>/dev/null; then session_log "setup did not end"; return 124; fi
  fi
  wait "$SETUP_PID" || code=$?
  return $code
}

# ---- the system root

# host_path 'C:\a\b': the host path of a path on drive C of the root, as the names were created.
host_path() {
  local rest=${1#[Cc]:}
  printf '%s/drive_c%s' "$WINROOT" "$(printf '%s' "$rest" | tr '\\' '/')"
}

# reg_file_value HIVE_FILE KEY NAME: a string value's text (unquoted, unescaped) from a hive file in the
# REGEDIT4 form; nothing when the file, key or value is absent. Key and name are matched without regard
# to case, as the registry does. (awk -v would eat the key's backslashes: they go in the environment.)
reg_file_value() {
  [ -f "$1" ] || return 0
  KEY="[$2]" NAME="\"$3\"=" awk '{gsub(/\r/, "")}
    /^\[/ {inkey = (tolower($0) == tolower(ENVIRON["KEY"]))}
    inkey && index(tolower($0), tolower(ENVIRON["NAME"])) == 1 {sub(/^[^=]*=/, ""); print}' "$1" |
    sed 's/^"//; s/"$//; s/\\\\/\\/g; s/\\"/"/g'
}
# reg_file_has_key HIVE_FILE KEY
reg_file_has_key() {
  [ -f "$1" ] && KEY="[$2]" awk '{gsub(/\r/, "")} tolower($0) == tolower(ENVIRON["KEY"]) {found = 1}
    END {exit !found}' "$1"
}

# lnk_local_path FILE: the target a shortcut file names, as lnkinfo (liblnk-utils) reads it.
lnk_local_path() {
  lnkinfo "$1" 2>/dev/null | sed -n 's/^[[:space:]]*Local path[[:space:]]*: //p' | head -n 1
}

# ---- where the installer's controls are (src/setup/resources/*.layout, read by build/control-centre)

# The Linux build's control-centre: beside the session's build, else in the repository's build/ (a
# Windows build folder has none); CONTROL_CENTRE names another.
control_centre() {
  local tool=${CONTROL_CENTRE:-}
  if [ -z "$tool" ]; then
    tool=$SESSION_REPO/build/control-centre
    [ -n "${BUILD:-}" ] && [ -x "$BUILD/control-centre" ] && tool=$BUILD/control-centre
  fi
  if [ ! -x "$tool" ]; then
    session_log "no $tool: build it with 'cmake --build build --target control-centre' (the Linux build)"
    return 1
  fi
  "$tool" "$@"
}
# control_point LAYOUT CONTROL: "X Y", where a person clicks the control (its centre; a check box's
# mark), in the layout's coordinates. control_rect LAYOUT CONTROL: "LEFT TOP WIDTH HEIGHT".
control_point() { control_centre "$1" "$2"; }
control_rect() { control_centre --rect "$1" "$2"; }

# ---- windows

# The visible window titled exactly $1, or nothing (no waiting). The Windows program's taskbar entry is
# a window titled "Setup" that shows nothing, of one pixel: it is no window a person sees, and it would
# be taken for a message box of the same title.
visible_window() {
  local w
  for w in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
    xdotool getwindowgeometry "$w" 2>/dev/null | grep -q 'Geometry: 1x1$' && continue
    echo "$w"
    return 0
  done
}

# Window id of the top-level window titled exactly $1 (waits up to 10 s).
window_of() {
  local id
  for _ in $(seq $((100 * E2E_PATIENCE))); do
    id=$(visible_window "$1") || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  session_log "no window titled '$1'"
  return 1
}

# pixel TITLE X Y: the colour (#RRGGBB) at client coordinates of the window.
pixel() {
  import -window "$(visible_window "$1")" -crop "1x1+$2+$3" -depth 8 txt:- 2>/dev/null |
    grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1
}

# The main window's pages, told apart by points that fall on a button of one page only and on the white
# of the others: on Quit (BitBtn2) of the options page, OK (BitBtn4) of the sign-up panel, Exit (Button1)
# of the completion panel. The installing panel shows none of them. The platform's PAGE_PROBE_OFFSETS
# place each point within its button (x and y from the button's corner, Quit's, OK's, Exit's), as its
# backend draws buttons; PAGE_PROBES holds the points, found once.
PAGE_PROBES=()
page_probes() {
  ((${#PAGE_PROBES[@]})) && return 0
  local control l t i=0
  for control in BitBtn2 BitBtn4 Button1; do
    read -r l t _ < <(control_rect Unit1 "$control") || return 1
    PAGE_PROBES+=($((l + PAGE_PROBE_OFFSETS[i])) $((t + PAGE_PROBE_OFFSETS[i + 1])))
    i=$((i + 2))
  done
}
page_of_main() {
  local quit ok exit_
  page_probes || { echo "unknown (no control positions)"; return 0; }
  local p=("${PAGE_PROBES[@]}")
  quit=$(pixel Installation "${p[0]}" "${p[1]}")
  ok=$(pixel Installation "${p[2]}" "${p[3]}")
  exit_=$(pixel Installation "${p[4]}" "${p[5]}")
  case "$quit/$ok/$exit_" in
    '#FFFFFF/#FFFFFF/#FFFFFF') echo installing ;;
    '#FFFFFF/#FFFFFF/'*) echo completed ;;
    '#FFFFFF/'*'/#FFFFFF') echo sign-up ;;
    *'/#FFFFFF/'*) echo options ;;
    *) echo "unknown ($quit/$ok/$exit_)" ;;
  esac
}
on_page() { [ "$(page_of_main)" == "$1" ]; }

# wait_main_page NAME [SECONDS]: waits until the main window shows page NAME (status 1 if it does not).
wait_main_page() {
  local i
  for ((i = 0; i < ${2:-10} * 10 * E2E_PATIENCE; i++)); do
    on_page "$1" && return 0
    sleep 0.1
  done
  on_page "$1"
}

# click TITLE X Y: a left click at client coordinates of the window titled TITLE.
click() {
  local w
  w=$(window_of "$1") || return 1
  xdotool mousemove --window "$w" "$2" "$3" click 1
  sleep 0.3
}

# click_control TITLE LAYOUT CONTROL: a click on the control, in the window titled TITLE, at the
# layout's place for it (unscaled: 96 dots per inch).
click_control() {
  local x y
  read -r x y < <(control_point "$2" "$3") || return 1
  click "$1" "$x" "$y"
}

# wait_keyboard TITLE: waits (up to 10 s) until the window titled TITLE has the display's keyboard
# focus. Nothing here activates a window by hand: the window a person must answer gets the keyboard
# when it appears, and a click gives it to the window clicked.
wait_keyboard() {
  local w i
  w=$(window_of "$1") || return 1
  for ((i = 0; i < 100; i++)); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" == "$w" ] && return 0
    sleep 0.1
  done
  local why
  why="the window '$1' should have the keyboard; '$(xdotool getwindowfocus getwindowname 2>/dev/null)' has it"
  # In an end-to-end test (tests/e2e/lib.sh) that fails the test; the demo says so and goes on.
  if declare -F fail >/dev/null; then fail "$why"; fi
  session_log "$why"
  return 1
}

# keys TITLE KEY...: key presses into the window titled TITLE, which has the keyboard.
keys() {
  wait_keyboard "$1" || return 1
  shift
  xdotool key --delay 80 "$@"
  sleep 0.3
}

# map_characters TEXT: gives each character of TEXT outside ASCII a key of its own on the display's
# keyboard, kept there. xdotool types a character the keyboard lacks by mapping it to a spare key for a
# moment and mapping it back; a busy program reads the key after that and gets nothing ("zoë" arrived
# as "zo").
map_characters() {
  local LC_ALL=C.UTF-8  # one character at a time, and its code point
  local text=$1 c code keysym seen=""
  local -a free
  mapfile -t free < <(xmodmap -pke | awk 'NF == 3 { print $2 }')
  while IFS= read -r -n1 c; do
    [[ -n $c && $seen != *"$c"* ]] || continue
    seen+=$c
    code=$(printf '%d' "'$c")
    ((code > 127)) || continue
    # Latin-1 characters are their own keysyms; the others are Unicode keysyms.
    if ((code <= 0xff)); then printf -v keysym '0x%x' "$code"; else printf -v keysym '0x%x' $((0x1000000 + code)); fi
    ((${#free[@]})) || return 1
    xmodmap -e "keycode ${free[0]} = $keysym $keysym"
    free=("${free[@]:1}")
  done < <(printf '%s' "$text")
}

# type_text TITLE TEXT: typing into the focused control of the window titled TITLE, which has the
# keyboard.
type_text() {
  wait_keyboard "$1" || return 1
  map_characters "$2" || session_log "no spare key for every character of '$2'"
  xdotool type --delay 40 "$2"
  sleep 0.3
}

shot() {
  import -window root "$SHOTS/$1.png" 2>/dev/null
  session_log "screenshot $SHOTS/$1.png"
}

session_stop() {
  local pid
  for pid in "${SESSION_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${SESSION_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  SESSION_PIDS=()
# Every wait for the program is this many times as long (1 by default): where i386 code runs through an
# emulator, the i686 program takes ten times as long for everything it does.
E2E_PATIENCE=${E2E_PATIENCE:-1}
  [ -n "$SESSION_PLATFORM" ] && platform_stop
  return 0
}

# The default road the demo walks when nobody is at the display: Agree, Install, an e-mail address, OK,
# then Exit with both boxes cleared, with a screenshot of each page. `walk_default_road SECONDS` waits that
# long after the licence appears before the first screenshot (a Wine program draws later).
walk_default_road() {
  window_of "License Agreement & Disclaimer" >/dev/null || true
  sleep "${1:-0.5}"; shot 1-licence
  click_control "License Agreement & Disclaimer" Unit4 Button1  # Agree
  wait_main_page options || echo "(the options page did not show)"; shot 2-options
  click_control Installation Unit1 BitBtn3                      # Install
  wait_main_page sign-up || echo "(the sign-up panel did not show)"
  type_text Installation "demo.user@example.org"
  shot 3-sign-up
  click_control Installation Unit1 BitBtn4                      # OK
  wait_main_page completed 60 || echo "(the completion panel did not show)"
  sleep 0.3; shot 4-completed
  click_control Installation Unit1 CheckBox3                    # Run Vantiro Now: clear
  click_control Installation Unit1 CheckBox4                    # View Release Notes: clear
  click_control Installation Unit1 Button1                      # Exit
}
