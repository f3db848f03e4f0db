#!/usr/bin/env bash
# The Windows half of the run command (scripts/run-demo.sh --windows): runs BUILD_DIR/setup.exe under
# Wine on the demo product, in a prefix of its own under WORK_DIR, and prints what happened (files,
# registry values through `wine reg query`, shortcuts through lnkinfo, the notice received).
# With a display you click through yourself; without one it runs under Xvfb and walks the default road.
#   scripts/demo/windows_demo.sh BUILD_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
source "$here/wine_session.sh"
build=$1
work=$2

rm -rf "$work/product" "$work/received" "$work/screenshots" "$work/prefix"
interactive=""
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  interactive=1
  SESSION_USE_DISPLAY=1
fi
trap session_stop EXIT
session_start "$build" "$work"
echo "Program:           $BUILD/setup.exe ($WINE_BUILD_ARCH) under $WINE, a $WINE_PREFIX_ARCH prefix"
echo "Demo Wine prefix:  $WINROOT"
echo "Demo product:      $PRODUCT"

session_run_setup
if [ -n "$interactive" ]; then
  echo "The installer is open on your display. Click through it; this script waits for it to end."
else
  echo "No display: running under Xvfb ($DISPLAY) and walking the default road."
  walk_default_road 1
fi
code=0
if [ -n "$interactive" ]; then
  session_wait_setup 0 || code=$?
else
  session_wait_setup 120 || code=$?
fi
sleep 0.3

echo
echo "== What happened (setup.exe exit code $code)"
installdir=$(wine_reg 'HKLM\Software\vnta' installdir)
echo "Product key installdir: ${installdir:-<none>}"
if [ -n "$installdir" ]; then
  echo "Files in $installdir:"; ls -l "$(wine_path "$installdir")" | sed 's/^/  /'
fi
echo "Uninstaller in C:\\windows: $(ls "$WINROOT/drive_c/windows/uninst1.exe" 2>/dev/null || echo missing)"
echo "Left in the product folder: $(ls -A "$PRODUCT" | tr '\n' ' ')"
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantiro'
echo "Uninstall entry: Displayname=$(wine_reg "$uninstall" Displayname)" \
  "UninstallString=$(wine_reg "$uninstall" UninstallString)"
echo "Shortcuts:"
find "$WINROOT/drive_c/users" -name '*.lnk' | sort | while read -r lnk; do
  target=$(lnkinfo "$lnk" 2>/dev/null | sed -n 's/^[[:space:]]*Local path[[:space:]]*: //p' | head -n 1)
  echo "  ${lnk#$WINROOT/drive_c/} -> $target"
done
echo "Sign-up notices received:"
for f in "$RECEIVED"/conn-*.part "$RECEIVED"/conn-*.bin; do
  if [ -f "$f" ]; then printf '  %s\n' "$(iconv -f CP1252 -t UTF-8 "$f")"; fi
done | sort -u
if [ -z "$interactive" ]; then echo "Screenshots: $SHOTS"; fi
exit "$code"
