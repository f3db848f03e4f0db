#!/usr/bin/env bash
# "Install to:" a folder every user of the computer may change (a Unix 0777 folder; under Wine it shows
# Everyone with the right to change it): Install asks first, in a box captioned "Setup". No leaves the
# options page with nothing written (no registry record, no file in the folder, no connection); asked
# again, Yes installs there as on the default road.
source "$(dirname "$0")/lib.sh"

FOLDER='C:\Shared\Vantiro'

# set_install_to TEXT: the "Install to:" field emptied, then TEXT typed into it.
set_install_to() {
  options_install_to
  keys "$MAIN" End shift+Home BackSpace
  wait_keyboard "$MAIN"
  xdotool type --delay 8 "$1"
  sleep 0.3
}

e2e_session
mkdir -p "$(host_path "$FOLDER")"
chmod 0777 "$(host_path "$FOLDER")"
session_run_setup
licence_agree
set_install_to "$FOLDER"
click_on "$MAIN" Unit1 BitBtn3  # Install
wait_for 10 "the question about the folder others may change" has_window "$BOX"
step asked
# No: the drawn box's Escape answers with its second button; the system's box takes its mnemonic.
if [ -n "$E2E_WINE" ]; then keys "$BOX" n; else keys "$BOX" Escape; fi
wait_for 10 "the question to close" no_window "$BOX"
wait_page options
step no-answered
expect_eq "files in $FOLDER after No" "" "$(ls -A "$(host_path "$FOLDER")")"
reg_has_key "$(SYSTEM_HIVE)" "$PRODUCT_KEY" && fail "the product key was written after No"
expect_no_connection

click_on "$MAIN" Unit1 BitBtn3  # Install, again
wait_for 10 "the question, asked again" has_window "$BOX"
keys "$BOX" Return  # Yes: the default button
wait_page sign-up
signup_skip
wait_page completed 60
step completed
completion_toggle_run
completion_toggle_notes
completion_exit
expect_setup_ends
expect_installed "$FOLDER"
echo "PASS $E2E_TEST"
