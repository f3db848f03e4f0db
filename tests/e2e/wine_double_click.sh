#!/usr/bin/env bash
# Under Wine: a double click on Install, slower than the sign-up panel takes to appear but well within
# the system's double-click time, which the prefix sets to 1000 ms for this road (the default 500 ms
# would leave a 450 ms double click little room on a busy machine). Its second click lands where the
# panel's OK button now is and does nothing: the panel stays, nothing is installed, no notice goes
# out. Then Skip installs, and Enter on the completion panel acts on Exit, which has the focus: the
# installed program starts.
source "$(dirname "$0")/lib.sh"
[ -n "$E2E_WINE" ] || { echo "usage: bash $0 WINDOWS_BUILD_DIR   (holding setup.exe)" >&2; exit 2; }

e2e_session
"$WINE" reg add 'HKCU\Control Panel\Mouse' /v DoubleClickSpeed /t REG_SZ /d 1000 /f >/dev/null 2>&1 ||
  fail "could not set the prefix's double-click time"
session_run_setup
licence_agree

w=$(visible_window "$MAIN")
read -r x y < <(control_point Unit1 BitBtn3) || fail "no place for Install"
xdotool mousemove --window "$w" "$x" "$y"  # Install
sleep 0.3
xdotool click --repeat 2 --delay 450 1
sleep 2
step double-click
wait_page sign-up
expect_no_connection
expect_nothing_installed

signup_skip
wait_page completed 60
step completed
keys "$MAIN" Return
expect_setup_ends
expect_installed 'C:\Program Files\Vantiro'
expect_no_connection
wait_window Vantiro 30
echo "PASS $E2E_TEST"
