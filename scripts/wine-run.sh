#!/usr/bin/env bash
# Runs a Windows program of a cross build under Debian's Wine, in the build's own prefix:
#   scripts/wine-run.sh BUILD_DIR PROGRAM [ARGS...]
# The loader and the prefix follow the build (scripts/wine-loader.sh): build-win32's i686 programs run
# under the 32-bit loader in a 32-bit prefix, build-win64's under wine64 in a 64-bit one.
# The prefix (BUILD_DIR/wine-prefix) is made on first use, once, under a lock: headless (null graphics
# driver), no Mono/Gecko prompts, no desktop menu entries, and a HOME of its own, so that nothing links
# the Windows profile to the user's real desktop. `scripts/wine-run.sh BUILD_DIR --fresh` remakes it,
# `--stop` ends its server.
# Before the program runs, the prefix must be ready: made (wineboot finished), its server up, and a
# program answering in it. A warm-up step that fails is named with its output on stderr, and the
# warm-up is tried once more from a new prefix; the second failure ends the run (exit 1).
# CTest uses this as CMAKE_CROSSCOMPILING_EMULATOR; the program's exit code is passed through.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
shift
source "$here/wine-loader.sh"
wine_loader_for "$build" || exit 77  # a build this machine cannot run: skipped, with the reason said
wine=$WINE
wineserver=$WINESERVER
export WINEPREFIX=$build/wine-prefix
export WINEARCH=$WINEARCH_OF_BUILD
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINELOADER=$wine
export HOME=$build/wine-home          # Wine needs a HOME its user owns; this one is ours alone
unset DISPLAY WAYLAND_DISPLAY         # headless: the null driver draws nothing anyway
steps_log=$build/wine-warmup.log      # the output of the warm-up step running now

# step WHAT COMMAND...: one warm-up step. Its output goes to a file, not a pipe: the server and the
# services a step starts outlive it, and a reader waiting for the end of a pipe would wait for them.
step() {
  local what=$1 code=0
  shift
  "$@" </dev/null >"$steps_log" 2>&1 || code=$?
  ((code == 0)) && return 0
  {
    echo "wine-run: warm-up of $WINEPREFIX: $what failed (exit code $code): $*"
    sed 's/^/  | /' "$steps_log" | tail -n 30
  } >&2
  return 1
}

make_prefix() {
  rm -rf "$WINEPREFIX" "$HOME"
  mkdir -p "$HOME"
  step "making the prefix (wineboot)" "$wine" wineboot -i || return 1
  step "choosing the null graphics driver" "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f ||
    return 1
  # A program that crashes ends at once instead of waiting in the debugger for a person.
  step "turning the crash debugger's prompt off" "$wine" reg add \
    'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f || return 1
  "$wine" reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f \
    </dev/null >/dev/null 2>&1 || true  # absent in some prefixes: nothing to delete
  # wineboot's background work (services, the registry's first save) is done once every program of the
  # prefix has ended.
  step "waiting for wineboot to finish" "$wineserver" -w || return 1
  [ -f "$WINEPREFIX/system.reg" ] || { echo "wine-run: wineboot left no registry in $WINEPREFIX" >&2; return 1; }
  touch "$WINEPREFIX/.made"
}

# The prefix's server, if one runs: found by the prefix in its environment.
server_running() {
  local pid
  for pid in $(pgrep -x "$(basename "$wineserver")" 2>/dev/null); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0  # it may end meanwhile
  done
  return 1
}

stop_server() {
  server_running || return 0
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
}

# One server and its background services for the whole run, started apart from the program's output.
# The server stays five minutes after its last program. Ready once a program of the prefix answers.
start_server() {
  step "starting the server" "$wineserver" -p300 || return 1
  step "starting the prefix's services (a first program)" "$wine" cmd.exe /c echo ready || return 1
  grep -q ready "$steps_log" || {
    echo "wine-run: the prefix's first program did not answer; it wrote:" >&2
    sed 's/^/  | /' "$steps_log" | tail -n 30 >&2
    return 1
  }
}

# warm_up [--fresh]: the prefix made (or made again) and its server up; tried twice, the second time
# from a new prefix with no server.
warm_up() {
  local attempt
  for attempt in 1 2; do
    if {
      { [[ ${1:-} != --fresh ]] && [ -e "$WINEPREFIX/.made" ]; } || make_prefix
    } && { server_running || start_server; }; then
      return 0
    fi
    ((attempt == 1)) && echo "wine-run: trying the warm-up once more, from a new prefix" >&2
    stop_server
    set -- --fresh
  done
  echo "wine-run: the prefix $WINEPREFIX could not be made ready; see the output above" >&2
  return 1
}

exec 9>"$build/wine-prefix.lock"
if [[ ${1:-} == --stop ]]; then  # ends the prefix's server and its background programs
  server_running && "$wineserver" -k 2>/dev/null || true
  exit 0
fi
if [[ ${1:-} == --fresh ]]; then
  flock 9
  stop_server
  warm_up --fresh
  exit 0
fi
if [[ ! -e $WINEPREFIX/.made ]] || ! server_running; then
  flock 9
  warm_up
fi
flock -u 9
exec 9>&-
exec "$wine" "$@"
