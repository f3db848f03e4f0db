#!/usr/bin/env bash
# Screenshots of every window and message box of setup.exe under Wine at one DPI (the prefix's
# LogPixels), for a person to look at: the licence, the options page, the directory chooser, the sign-up
# panel, the completion panel, the running-copy box and the copy-failure box. Clicks go to the layouts'
# positions scaled by DPI / 96, as the program scales its windows.
#   scripts/demo/windows_screenshots.sh BUILD_DIR WORK_DIR [DPI]      (DPI: 96 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
source "$here/wine_session.sh"
build=$1
work=$2
export WINE_DPI=${3:-96}
trap session_stop EXIT
at() { echo $(($1 * WINE_DPI / 96)); }
press() { click "$1" "$(at "$2")" "$(at "$3")"; sleep 0.5; }

# The default road, with a look at the chooser on the way.
session_start "$build" "$work/road"
session_run_setup
window_of "License Agreement & Disclaimer" >/dev/null
sleep 1; shot "licence-$WINE_DPI"
press "License Agreement & Disclaimer" 196 324
window_of Installation >/dev/null
sleep 0.5; shot "options-$WINE_DPI"
press Installation 278 86
window_of "Choose Installation Directory" >/dev/null
sleep 0.5; shot "chooser-$WINE_DPI"
press "Choose Installation Directory" 60 $((26 + 2 + 16 * 2 + 8)) # the second folder below C:\
sleep 0.5; shot "chooser-entered-$WINE_DPI"
press "Choose Installation Directory" 255 251 # OK
sleep 0.5; shot "options-after-browse-$WINE_DPI"
press Installation 122 163 # Install
type_text Installation "demo.user@example.org"
sleep 0.3; shot "sign-up-$WINE_DPI"
press Installation 125 153 # OK
sleep 2; shot "completed-$WINE_DPI"
press Installation 87 116
press Installation 87 137
press Installation 159 166 # Exit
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
window_of "License Agreement & Disclaimer" >/dev/null
sleep 1
press "License Agreement & Disclaimer" 196 324
window_of Installation >/dev/null
press Installation 122 163
press Installation 196 153 # Skip
window_of Setup >/dev/null
sleep 0.5; shot "copy-failed-box-$WINE_DPI"
session_stop
echo "Screenshots: $SHOTS_ROAD $work/running/screenshots $SHOTS"
