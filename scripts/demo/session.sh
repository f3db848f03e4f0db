# Shared by the demo (scripts/run-demo.sh) and the end-to-end tests (tests/e2e): a display (Xvfb with
# a window manager, unless one is given), a demo system root and product folder, a loopback sign-up
# receiver named in the root's hosts file, the installer started as a person would, helpers that click
# and type with xdotool, take screenshots and read shortcut files back. Source it; call session_start first.
# Every process started here is remembered by PID and ended by session_stop.

SESSION_PIDS=()
SESSION_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$SESSION_DIR/../../tests/support/xvfb.sh"

session_log() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*" >&2; }

# session_start BUILD_DIR WORK_DIR [SIGNUP_ADDRESS]
session_start() {
  BUILD=$(cd "$1" && pwd)
  WORK=$2
  SIGNUP_ADDRESS=${3:-127.0.0.77}
  mkdir -p "$WORK"
  WORK=$(cd "$WORK" && pwd)
  export WINROOT="$WORK/root"
  PRODUCT="$WORK/product"
  SHOTS="$WORK/screenshots"
  RECEIVED="$WORK/received"
  mkdir -p "$SHOTS" "$RECEIVED"
  session_make_root
  session_make_product
  if [ -z "${SESSION_USE_DISPLAY:-}" ]; then session_start_display || return 1; fi
  session_start_receiver
}

session_make_root() {
  # The installer seeds the rest of the root on first use; the hosts file is ours, so it is made first.
  mkdir -p "$WINROOT/drive_c/windows/system32/drivers/etc"
  session_write_hosts
}

session_write_hosts() {
  printf '# demo hosts\r\n127.0.0.1 localhost\r\n%s signup.vantiro.example\r\n' "$SIGNUP_ADDRESS" \
    > "$WINROOT/drive_c/windows/system32/drivers/etc/hosts"
}

session_make_product() {
  mkdir -p "$PRODUCT"
  cp "$BUILD/vantiro_window" "$PRODUCT/vantro.exe"
  printf 'Vantiro 1.1 release notes\r\n\r\n- Port and address lists\r\n- First release for this platform\r\n' \
    > "$PRODUCT/readme.txt"
  printf '21 ftp\r\n22 ssh\r\n25 smtp\r\n80 http\r\n443 https\r\n' > "$PRODUCT/portslist.txt"
  printf '127.0.0.1\r\n192.168.0.1\r\n' > "$PRODUCT/iplist.txt"
  printf 'Vantiro help\r\n\r\nVantiro keeps lists of ports and addresses.\r\n' > "$PRODUCT/vnhelp.doc"
  printf '#!/bin/sh\necho "Vantiro uninstaller (demo): nothing to do"\n' > "$PRODUCT/uninst1.exe"
  chmod +x "$PRODUCT/vantro.exe" "$PRODUCT/uninst1.exe"
}

session_start_display() {
  if ! start_xvfb "$WORK/xvfb.log"; then
    session_log "Xvfb did not come up (see $WORK/xvfb.log)"
    return 1
  fi
  SESSION_PIDS+=("$XVFB_PID")
  if command -v openbox >/dev/null; then
    openbox >"$WORK/openbox.log" 2>&1 &
    SESSION_PIDS+=($!)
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
      SESSION_PIDS+=($pid)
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

# Starts build/setup in the product folder, as a person would; SETUP_PID names it. Arguments, if any,
# are a command that execs the installer in turn (e.g. setpriv to run it as another user).
session_run_setup() {
  (cd "$PRODUCT" && exec "$@" "$BUILD/setup") >"$WORK/setup.log" 2>&1 &
  SETUP_PID=$!
  SESSION_PIDS+=($SETUP_PID)
}

# session_wait_setup [SECONDS]: waits until the installer has ended (at most SECONDS, 60 by default; 0
# waits for as long as a person takes); its exit code is the function's, 124 when it did not end.
session_wait_setup() {
  local code=0 limit=${1:-60} i
  if ((limit > 0)); then
    for ((i = 0; i < limit * 10; i++)); do kill -0 "$SETUP_PID" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$SETUP_PID" 2>/dev/null; then session_log "setup did not end"; return 124; fi
  fi
  wait "$SETUP_PID" || code=$?
  return $code
}

# The visible window titled exactly $1, or nothing (no waiting).
visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }

# Window id of the top-level window titled exactly $1 (waits up to 10 s).
window_of() {
  local id
  for _ in $(seq 100); do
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
# of the others: Quit (173,151 75x25) on the options page, OK of the sign-up panel (22,70 + 71,71 64x25),
# Exit of the completion panel (15,74 + 107,82 75x20). The installing panel shows none of them.
# (Positions from src/setup/resources/Unit1.layout.)
# The three points looked at, x and y each: Quit's, OK's, Exit's (a backend that draws buttons otherwise
# names other points of the same buttons).
PAGE_PROBES=(238 170 100 150 166 172)
page_of_main() {
  local quit ok exit_ p=("${PAGE_PROBES[@]}")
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
  for ((i = 0; i < ${2:-10} * 10; i++)); do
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

# keys TITLE KEY...: key presses into the window titled TITLE.
keys() {
  local w
  w=$(window_of "$1") || return 1
  shift
  xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus --sync "$w"
  xdotool key --delay 80 "$@"
  sleep 0.3
}

# type_text TITLE TEXT: typing into the focused control of the window titled TITLE.
type_text() {
  local w
  w=$(window_of "$1") || return 1
  xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus --sync "$w"
  xdotool type --delay 40 "$2"
  sleep 0.3
}

# lnk_local_path FILE: the target a shortcut file names, as lnkinfo (liblnk-utils) reads it.
lnk_local_path() {
  lnkinfo "$1" 2>/dev/null | sed -n 's/^[[:space:]]*Local path[[:space:]]*: //p' | head -n 1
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
}

# The default road the demo walks when nobody is at the display: Agree, Install, an e-mail address, OK,
# then Exit with both boxes cleared, with a screenshot of each page. `walk_default_road SECONDS` waits that
# long after the licence appears before the first screenshot (a Wine program draws later).
walk_default_road() {
  window_of "License Agreement & Disclaimer" >/dev/null || true
  sleep "${1:-0.5}"; shot 1-licence
  click "License Agreement & Disclaimer" 196 324        # Agree
  wait_main_page options || echo "(the options page did not show)"; shot 2-options
  click Installation 122 163                            # Install
  wait_main_page sign-up || echo "(the sign-up panel did not show)"
  type_text Installation "demo.user@example.org"
  shot 3-sign-up
  click Installation 125 153                            # OK
  wait_main_page completed 60 || echo "(the completion panel did not show)"
  sleep 0.3; shot 4-completed
  click Installation 87 116                             # Run Vantiro Now: clear
  click Installation 87 137                             # View Release Notes: clear
  click Installation 159 166                            # Exit
}
