#!/usr/bin/env bash
# The demo of the run command (scripts/run-demo.sh): runs BUILD_DIR's installer on the demo product,
# with its system root, product folder and sign-up receiver under WORK_DIR, and prints what happened
# (files, registry values, shortcuts through lnkinfo, the notice received). A Windows build folder's
# setup.exe runs under Wine, in a prefix of its own. With a display you click through yourself; without
# one it runs under Xvfb and walks the default road. A Linux root is kept between runs: a second run
# installs over the first installation.
#   scripts/demo/demo.sh BUILD_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
build=$1
work=$2
if [ -f "$build/setup.exe" ]; then
  session_platform wine
  program=setup.exe
  first_draw=1 limit=120  # a Wine program draws later and works slower
else
  session_platform linux
  program=setup
  first_draw=0.5 limit=60
fi

rm -rf "$work/product" "$work/received" "$work/screenshots"
interactive=""
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  interactive=1
  export SESSION_USE_DISPLAY=1
fi
trap session_stop EXIT
session_start "$build" "$work"
if [ "$SESSION_PLATFORM" == wine ]; then
  echo "Program:           $BUILD/setup.exe ($WINE_BUILD_ARCH) under $WINE, a $WINE_PREFIX_ARCH prefix"
  echo "Demo Wine prefix:  $WINROOT"
else
  echo "Demo system root:  $WINROOT"
fi
echo "Demo product:      $PRODUCT"

session_run_setup
if [ -n "$interactive" ]; then
  echo "The installer is open on your display. Click through it; this script waits for it to end."
else
  echo "No display: running under Xvfb ($DISPLAY) and walking the default road."
  walk_default_road "$first_draw"
fi
code=0
if [ -n "$interactive" ]; then
  session_wait_setup 0 || code=$?  # a person takes as long as they take
else
  session_wait_setup "$limit" || code=$?
fi
sleep 0.3

echo
echo "== What happened ($program exit code $code)"
hive=$WINROOT/system.reg
installdir=$(reg_value "$hive" 'HKEY_LOCAL_MACHINE\Software\vnta' installdir)
echo "Product key installdir: ${installdir:-<none>}"
if [ -n "$installdir" ]; then
  echo "Files in $installdir:"
  ls -l "$(host_path "$installdir")" | sed 's/^/  /'
fi
echo "Uninstaller in C:\\windows: $(ls "$WINROOT/drive_c/windows/uninst1.exe" 2>/dev/null || echo missing)"
echo "Left in the product folder: $(ls -A "$PRODUCT" | tr '\n' ' ')"
uninstall='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantiro'
echo "Uninstall entry: Displayname=$(reg_value "$hive" "$uninstall" Displayname)" \
  "UninstallString=$(reg_value "$hive" "$uninstall" UninstallString)"
echo "Shortcuts:"
find "$WINROOT/drive_c/users" -name '*.lnk' | sort | while read -r lnk; do
  echo "  ${lnk#"$WINROOT"/drive_c/} -> $(lnk_local_path "$lnk")"
done
echo "Sign-up notices received:"
for f in "$RECEIVED"/conn-*.part "$RECEIVED"/conn-*.bin; do
  if [ -f "$f" ]; then printf '  %s\n' "$(iconv -f CP1252 -t UTF-8 "$f")"; fi
done | sort -u
if [ -z "$interactive" ]; then echo "Screenshots: $SHOTS"; fi
if [ "$SESSION_PLATFORM" == linux ]; then
  echo "Hives: $WINROOT/system.reg (HKEY_LOCAL_MACHINE), $WINROOT/user.reg (HKEY_CURRENT_USER)"
fi
exit "$code"
