# shellcheck shell=bash
# A private X display for a script: Xvfb on a display number the server picks itself (-displayfd), so
# that runs started together never share one, and ready for clients when start_xvfb returns. Source
# this file. The scripts' one way to start Xvfb (the C++ tests have tests/support/x_display.h).

# start_xvfb LOG [SCREEN]: starts Xvfb (its output to LOG) and exports DISPLAY; XVFB_PID names the
# server, which the caller ends. Status 1, with nothing left running, when no server came up.
start_xvfb() {
  local log=$1 screen=${2:-1024x768x24} fifo number=""
  XVFB_PID=""
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/xvfb-display.XXXXXX")
  mkfifo -m 600 "$fifo" || return 1
  Xvfb -displayfd 3 -screen 0 "$screen" -noreset -nolisten tcp 3>"$fifo" >"$log" 2>&1 &
  XVFB_PID=$!
  # The server writes its number once it accepts clients; a server that cannot start closes the pipe.
  read -r -t 30 number <"$fifo" || number=""
  rm -f "$fifo"
  if [[ ! $number =~ ^[0-9]+$ ]]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=""
    return 1
  fi
  export DISPLAY=":$number"
}
