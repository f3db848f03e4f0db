#!/usr/bin/env bash
# Under Wine: a double click on Install, its clicks 450 ms apart (within the system's double-click
# time of 500 ms). The first click shows the sign-up panel, whose OK then lies under the pointer; the
# second click is the same double click and does nothing: no notice is sent and no file is copied
# until the person answers the panel. Skip then installs, still with no notice.
source "$(dirname "$0")/lib.sh"
[ -n "$E2E_WINE" ] || { echo "usage: bash $0 WINDOWS_BUILD_DIR   (holding setup.exe)" >&2; exit 2; }

e2e_session
session_run_setup
licence_agree

w=$(visible_window "$MAIN")
xdotool mousemove --window "$w" 122 163  # Install, 85,151 75x25; OK of the sign-up panel is there too
sleep 0.3
xdotool click --repeat 2 --delay 450 1
sleep 1.5
step after-double-click
expect_eq "the page after a double click on Install" sign-up "$(page_of_main)"
expect_no_connection
expect_absent "$(host_path 'C:\Program Files\Vantiro')" "an installation directory before the sign-up is answered"

signup_skip
wait_page completed 60
completion_toggle_run
completion_toggle_notes
completion_exit
expect_setup_ends
expect_installed 'C:\Program Files\Vantiro'
expect_no_connection
echo "PASS $E2E_TEST"
