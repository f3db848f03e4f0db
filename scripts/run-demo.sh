#!/usr/bin/env bash
# The README's run command: installs what is missing, builds, prepares a demo product folder, a demo
# system root and a loopback sign-up receiver, and starts the installer in the product folder.
# With a display ($DISPLAY set) you click through yourself. Without one it runs under Xvfb, walks the
# default road (Agree, Install, an e-mail, OK, Exit with both boxes cleared) and prints what happened.
# Run it again to reinstall over the first installation.
#   --windows: the same for the Windows program, setup.exe under Wine, in a prefix of its own under
#   demo/windows: the i686 release build under the 32-bit loader where this machine runs 32-bit code
#   (scripts/runs-32bit.sh), else its x86-64 twin. It says which it ran.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ "${1:-}" == --windows ]; then
  bash scripts/build-windows.sh setup vantiro_window >/dev/null
  if probe=$(bash scripts/runs-32bit.sh --wine); then
    build=build-win32
    echo "Running build-win32/setup.exe, the i686 release build, under Wine's 32-bit loader ($probe)"
  else
    build=build-win64
    echo "Running build-win64/setup.exe, the x86-64 twin of the release build: $probe"
  fi
  exec bash scripts/demo/windows_demo.sh "$build" demo/windows
fi
bash scripts/build.sh build >/dev/null

source scripts/demo/session.sh
rm -rf demo/product demo/received demo/screenshots
interactive=""
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  interactive=1
  SESSION_USE_DISPLAY=1
fi
trap session_stop EXIT
session_start build demo
echo "Demo system root:  $WINROOT"
echo "Demo product:      $PRODUCT"

session_run_setup
if [ -n "$interactive" ]; then
  echo "The installer is open on your display. Click through it; this script waits for it to end."
else
  echo "No display: running under Xvfb ($DISPLAY) and walking the default road."
  walk_default_road 0.5
fi
code=0
if [ -n "$interactive" ]; then
  session_wait_setup 0 || code=$?  # a person takes as long as they take
else
  session_wait_setup || code=$?
fi
sleep 0.3

win_to_host() {  # C:\a\b -> $WINROOT/drive_c/a/b (drive C only, enough for the demo's paths)
  local p=${1#[Cc]:}
  printf '%s/drive_c%s' "$WINROOT" "$(printf '%s' "$p" | tr '\\' '/')"
}
reg_value() {  # reg_value FILE KEY NAME (awk -v would eat the key's backslashes: pass them in the environment)
  KEY="[$2]" NAME="\"$3\"=" awk '{gsub(/\r/, "")} /^\[/{inkey=(tolower($0)==tolower(ENVIRON["KEY"]))}
    inkey && index(tolower($0), tolower(ENVIRON["NAME"]))==1 {sub(/^[^=]*=/, ""); print}' "$1"
}

echo
echo "== What happened (setup exit code $code)"
installdir=$(reg_value "$WINROOT/system.reg" 'HKEY_LOCAL_MACHINE\Software\vnta' installdir | sed 's/^"//; s/"$//; s/\\\\/\\/g')
echo "Product key installdir: ${installdir:-<none>}"
if [ -n "$installdir" ]; then
  dir=$(win_to_host "$installdir")
  echo "Files in $installdir:"; ls -l "$dir" | sed 's/^/  /'
fi
echo "Uninstaller in C:\\windows: $(ls "$WINROOT/drive_c/windows/uninst1.exe" 2>/dev/null || echo missing)"
echo "Left in the product folder: $(ls -A "$PRODUCT" | tr '\n' ' ')"
echo "Uninstall entry:"
tr -d '\r' <"$WINROOT/system.reg" | awk '/^\[/{p=(tolower($0) ~ /uninstall\\vantiro\]/)} p && NF' | sed 's/^/  /'
echo "Shortcuts:"
profile=$(ls "$WINROOT/drive_c/users" | head -n 1)
find "$WINROOT/drive_c/users/$profile" -name '*.lnk' | sort | while read -r lnk; do
  echo "  ${lnk#$WINROOT/drive_c/} -> $(lnk_local_path "$lnk")"
done
echo "Sign-up notices received:"
for f in "$RECEIVED"/conn-*.part "$RECEIVED"/conn-*.bin; do
  if [ -f "$f" ]; then printf '  %s\n' "$(iconv -f CP1252 -t UTF-8 "$f")"; fi
done | sort -u
if [ -z "$interactive" ]; then echo "Screenshots: $SHOTS"; fi
echo "Hives: $WINROOT/system.reg (HKEY_LOCAL_MACHINE), $WINROOT/user.reg (HKEY_CURRENT_USER)"
exit "$code"
