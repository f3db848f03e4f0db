#!/usr/bin/env bash
# How many DLLs planted beside the program each installer loads, setup.exe against the NSIS peer
# (bench/nsis/peer.nsi), in the same run: each is started under Wine from a folder of its own holding
# the probes of tests/e2e/planted/planted.sh, with Wine told to prefer them over its own DLLs, and is
# ended once its licence page has shown for SETTLE seconds (default 3), or 10 s after it was started
# when it shows none. Both sides run under one loader,
# as scripts/bench-windows.sh chooses it: the i686 build and the x86 peer where this machine runs 32-bit
# code, else the x86-64 build and the amd64 peer.
#   bench/planted-dlls.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
settle=${SETTLE:-3}
if bash scripts/runs-32bit.sh >/dev/null 2>&1; then
  build=build-win32 target=x86-ansi
else
  build=build-win64 target=amd64-unicode
fi
bash scripts/build-windows.sh setup vantiro_window >/dev/null

source tests/e2e/planted/planted.sh
source scripts/demo/session.sh
session_platform wine
work=$(mktemp -d "${TMPDIR:-/tmp}/planted-dlls.XXXXXX")
trap 'session_stop; rm -rf "$work"' EXIT
session_start "$repo/$build" "$work/session" 127.0.0.81 || { echo "the session did not start" >&2; exit 1; }
makensis -V1 -DTARGET="$target" -DOUT="$work/peer.exe" -DLICENSE="$repo/src/setup/resources/license.txt" \
  bench/nsis/peer.nsi >/dev/null

# loaded_by NAME EXE TITLE: the probes that EXE, started from a folder of planted DLLs, loaded by the
# time its window TITLE (a pattern) had shown for $settle seconds.
loaded_by() {
  local side=$work/$1 pid
  mkdir -p "$side"
  cp "$2" "$side/"
  plant_probes "$side" "$WINE_BUILD_ARCH" "$side" || return 1
  (cd "$PRODUCT" && wine_env && exec "$WINE" "$side/$(basename "$2")") >"$side/run.log" 2>&1 &
  pid=$!
  # A probe exports nothing: a program that loaded one may stop before its window shows.
  window_of "$3" >/dev/null || echo "($1: no window titled '$3' after 10 s: stopped by a probe?)" >&2
  sleep "$settle"
  "$WINESERVER" -k 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  planted_loaded "$side"
}

setup_loaded=$(loaded_by setup "$build/setup.exe" "License Agreement & Disclaimer")
peer_loaded=$(loaded_by peer "$work/peer.exe" "Vantiro Peer Setup(: License Agreement)?")
count() { wc -w <<<"$1" | tr -d ' '; }
echo "planted DLLs loaded ($WINE_BUILD_ARCH, ${#PLANTED[@]} names planted, licence page shown for $settle s):"
echo "  setup.exe  $(count "$setup_loaded")${setup_loaded:+ ($setup_loaded)}"
echo "  NSIS peer  $(count "$peer_loaded")${peer_loaded:+ ($peer_loaded)}"
