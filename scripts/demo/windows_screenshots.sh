#!/usr/bin/env bash
# Screenshots of every window and message box of setup.exe under Wine at one DPI (the prefix's
# LogPixels), for a person to look at: the licence, the options page, the directory chooser, the sign-up
# panel, the completion panel, the running-copy box and the copy-failure box. Clicks go to the layouts'
# positions scaled by DPI / 96, as the program scales its windows.
#   scripts/demo/windows_screenshots.sh BUILD_DIR WORK_DIR [DPI]      (DPI: 96 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
session_platform wine
build=$1
work=$2
export WINE_DPI=${3:-96}
trap session_stop EXIT
at() { echo $(($1 * WINE_DPI / 96)); }
# press_at TITLE X Y: a click at layout coordinates; press TITLE LAYOUT CONTROL: a click on the control.
press_at() { click "$1" "$(at "$2")" "$(at "$3")"; sleep 0.5; }
press() {
  local x y
  read -r x y < <(control_point "$2" "$3")
  press_at "$1" "$x" "$y"
}
LICENCE="License Agreement & Disclaimer"
CHOOSER="Choose Installation Directory"

# The default road, with a look at the chooser on the way.
session_start "$build" "$work/road"
session_run_setup
window_of "$LICENCE" >/dev/null
sleep 1; shot "licence-$WINE_DPI"
press "$LICENCE" Unit4 Button1 # Agree
window_of Installation >/dev/null
sleep 0.5; shot "options-$WINE_DPI"
press Installation Unit1 BitBtn1 # Browse
window_of "$CHOOSER" >/dev/null
sleep 0.5; shot "chooser-$WINE_DPI"
read -r _ list_top _ < <(control_rect Unit3 DirectoryListBox1)
press_at "$CHOOSER" 60 $((list_top + 2 + 16 * 2 + 8)) # the second folder below C:\
sleep 0.5; shot "chooser-entered-$WINE_DPI"
press "$CHOOSER" Unit3 BitBtn1 # OK
sleep 0.5; shot "options-after-browse-$WINE_DPI"
press Installation Unit1 BitBtn3 # Install
type_text Installation "demo.user@example.org"
sleep 0.3; shot "sign-up-$WINE_DPI"
press Installation Unit1 BitBtn4 # OK
sleep 2; shot "completed-$WINE_DPI"
press Installation Unit1 CheckBox3 # Run Vantiro Now
press Installation Unit1 CheckBox4 # View Release Notes
press Installation Unit1 Button1   # Exit
session_wait_setup 30 || true
session_stop
SHOTS_ROAD=$SHOTS

# The running-copy box.
session_start "$build" "$work/running" 127.0.0.78
start_vantiro_window
window_of Vantiro >/dev/null
session_run_setup
window_of Setup >/dev/null
sleep 0.5; shot "running-copy-box-$WINE_DPI"
session_stop

# The copy-failure box: the main program is missing.
session_start "$build" "$work/missing" 127.0.0.79
rm "$PRODUCT/vantro.exe"
session_run_setup
window_of "$LICENCE" >/dev/null
sleep 1
press "$LICENCE" Unit4 Button1 # Agree
window_of Installation >/dev/null
press Installation Unit1 BitBtn3 # Install
press Installation Unit1 BitBtn5 # Skip
window_of Setup >/dev/null
sleep 0.5; shot "copy-failed-box-$WINE_DPI"
session_stop
echo "Screenshots: $SHOTS_ROAD $work/running/screenshots $SHOTS"
