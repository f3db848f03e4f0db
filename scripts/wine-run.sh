#!/usr/bin/env bash
# Runs a Windows program of a cross build under Debian's 64-bit Wine, in the build's own prefix:
#   scripts/wine-run.sh BUILD_DIR PROGRAM [ARGS...]
# The prefix (BUILD_DIR/wine-prefix) is made on first use, once, under a lock: headless (null graphics
# driver), no Mono/Gecko prompts, no desktop menu entries, and a HOME of its own, so that nothing links
# the Windows profile to the user's real desktop. `scripts/wine-run.sh BUILD_DIR --fresh` remakes it,
# `--stop` ends its server.
# CTest uses this as CMAKE_CROSSCOMPILING_EMULATOR; the program's exit code is passed through.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
wine=/usr/lib/wine/wine64            # the 64-bit loader: this machine runs no 32-bit code
wineserver=/usr/lib/wine/wineserver64
export WINEPREFIX=$build/wine-prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINELOADER=$wine
export HOME=$build/wine-home          # Wine needs a HOME its user owns; this one is ours alone
unset DISPLAY WAYLAND_DISPLAY         # headless: the null driver draws nothing anyway

make_prefix() {
  rm -rf "$WINEPREFIX" "$HOME"
  mkdir -p "$HOME"
  "$wine" wineboot -i >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  # A program that crashes ends at once instead of waiting in the debugger for a person.
  "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f >/dev/null 2>&1
  "$wine" reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1
  "$wineserver" -w
  touch "$WINEPREFIX/.made"
}

# The prefix's server, if one runs: found by the prefix in its environment.
server_running() {
  local pid
  for pid in $(pgrep -x wineserver64 2>/dev/null); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0  # it may end meanwhile
  done
  return 1
}

exec 9>"$build/wine-prefix.lock"
if [[ ${1:-} == --stop ]]; then  # ends the prefix's server and its background programs
  server_running && "$wineserver" -k 2>/dev/null || true
  exit 0
fi
if [[ ${1:-} == --fresh ]]; then
  flock 9
  server_running && { "$wineserver" -k 2>/dev/null || true; "$wineserver" -w 2>/dev/null || true; }
  make_prefix
  exit 0
fi
if [[ ! -e $WINEPREFIX/.made ]] || ! server_running; then
  flock 9
  [[ -e $WINEPREFIX/.made ]] || make_prefix
  if ! server_running; then
    # One server and its background services for the whole run, started apart from this program's
    # output: they outlive it, and a reader waiting for the end of its output would wait for them.
    # The server stays five minutes after its last program.
    "$wineserver" -p300 </dev/null >/dev/null 2>&1
    "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1
  fi
fi
flock -u 9
exec 9>&-
exec "$wine" "$@"
