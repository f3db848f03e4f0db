#!/usr/bin/env bash
# What a person can do by accident on the options page: clear "Install to:" and press Install (a
# message, the options page stays, nothing written), then double-click Install on a good folder: the
# second click lands where the sign-up panel's OK appeared and does nothing; the person's Skip decides.
source "$(dirname "$0")/lib.sh"

e2e_session
session_run_setup
licence_agree

options_install_to
keys "$MAIN" ctrl+a BackSpace
click_on "$MAIN" Unit1 BitBtn3  # Install
wait_window "$BOX"
step empty-refused
answer_box "$BOX"
wait_page options
expect_absent "$WINROOT/system.reg" "a registry write"

options_install_to
type_in "$MAIN" 'C:\Program Files\Vantiro'
w=$(visible_window "$MAIN")
read -r x y < <(control_point Unit1 BitBtn3) || fail "no place for Install"
xdotool mousemove --window "$w" "$x" "$y" click --repeat 2 --delay 80 1  # Install, twice
sleep 1
step double-click
wait_page sign-up
expect_no_connection
signup_skip
wait_page completed
completion_toggle_run
completion_toggle_notes
completion_exit
expect_setup_ends

expect_installed 'C:\Program Files\Vantiro'
expect_no_connection
echo "PASS $E2E_TEST"
