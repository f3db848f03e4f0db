#!/usr/bin/env bash
# Under Wine: "Install to:" texts a person can leave by accident, each refused on the options page
# with a message box before anything is written: empty, relative, longer than a Windows path holds,
# with a character Windows forbids in names, and with letters the code page lacks. After each the
# options page is back and a good folder still installs. (The Linux road: test_careless_hands.sh.)
# Letters outside Windows-1252 ("ł", "ź") reach the field's Unicode window whole; the code page has no
# place for them, so the folder is refused as one whose name holds characters that cannot be used here
# (an ANSI field would have turned them into "l" and "z" and installed into another folder).
source "$(dirname "$0")/lib.sh"
[ -n "$E2E_WINE" ] || { echo "usage: bash $0 WINDOWS_BUILD_DIR   (holding setup.exe)" >&2; exit 2; }

# set_install_to TEXT: the "Install to:" field emptied, then TEXT typed into it.
set_install_to() {
  options_install_to
  keys "$MAIN" End shift+Home BackSpace
  [ -z "$1" ] && return 0
  wait_keyboard "$MAIN"
  xdotool type --delay 8 "$1"
  sleep 0.3
}

e2e_session
# A Polish keyboard on the display: "ł" and "ź" are keys there (AltGr+l, AltGr+x), which Wine reads
# as it starts.
setxkbmap pl || fail "could not set a Polish keyboard layout on the display"
session_run_setup
licence_agree

long="C:\\$(printf 'Vantiro%.0s' $(seq 40))"  # 283 characters
refused=(
  "empty||"
  "relative|Vantiro|"
  "too-long|$long|"
  "forbidden|C:\\Program Files\\Van|tiro|"
  "outside-code-page|C:\\Program Files\\Vantiro łódź|"
)
for case in "${refused[@]}"; do
  name=${case%%|*}
  text=${case#*|}
  text=${text%|}
  set_install_to "$text"
  click_on "$MAIN" Unit1 BitBtn3  # Install
  wait_for 10 "a message box refusing the $name folder" has_window "$BOX"
  step "$name-refused"
  keys "$BOX" Return  # OK: the default button of either kind of box
  wait_for 10 "the $name folder's message box to close" no_window "$BOX"
  wait_page options
  expect_eq "folders in C:\Program Files after the $name folder" "" \
    "$(ls -d "$(host_path 'C:\Program Files')"/Vantiro* 2>/dev/null)"
  expect_no_connection
done
reg_has_key "$(SYSTEM_HIVE)" "$PRODUCT_KEY" && fail "the product key was written for a refused folder"

set_install_to 'C:\Program Files\Vantiro'
step good-folder
options_install
signup_skip
wait_page completed 60
completion_toggle_run
completion_toggle_notes
completion_exit
expect_setup_ends
expect_installed 'C:\Program Files\Vantiro'
expect_no_connection
echo "PASS $E2E_TEST"
