#!/usr/bin/env bash
# What a person can do by accident on the options page.
# On Linux: clear "Install to:" and press Install (a message, the options page stays, nothing written),
# then double-click Install on a good folder: the second click lands where the sign-up panel's OK
# appeared and does nothing; the person's Skip decides.
# Under Wine: "Install to:" texts a person can leave by accident, each refused with a message box before
# anything is written: empty, relative, longer than a Windows path holds, with a character Windows
# forbids in names, and with letters the code page lacks. After each the options page is back and a
# good folder still installs. Letters outside Windows-1252 ("ł", "ź") reach the field's Unicode window
# whole; the code page has no place for them, so the folder is refused as one whose name holds
# characters that cannot be used here (an ANSI field would have turned them into "l" and "z" and
# installed into another folder).
source "$(dirname "$0")/lib.sh"

# set_install_to TEXT: the "Install to:" field emptied, then TEXT typed into it.
set_install_to() {
  options_install_to
  keys "$MAIN" End shift+Home BackSpace
  [ -z "$1" ] && return 0
  wait_keyboard "$MAIN"
  xdotool type --delay 8 "$1"
  sleep 0.3
}

# Linux: an empty folder refused, then Install pressed twice on a good one.
empty_then_double_install() {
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
  local w x y
  w=$(visible_window "$MAIN")
  read -r x y < <(control_point Unit1 BitBtn3) || fail "no place for Install"
  xdotool mousemove --window "$w" "$x" "$y" click --repeat 2 --delay 80 1  # Install, twice
  sleep 1
  step double-click
  wait_page sign-up
  expect_no_connection
}

# Wine: each careless folder refused, then a good one installs.
careless_folders_then_good() {
  local long case name text
  long="C:\\$(printf 'Vantiro%.0s' $(seq 40))"  # 283 characters
  local refused=(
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
}

e2e_session
if [ -n "$E2E_WINE" ]; then
  # A Polish keyboard on the display: "ł" and "ź" are keys there (AltGr+l, AltGr+x), which Wine reads
  # as it starts.
  setxkbmap pl || fail "could not set a Polish keyboard layout on the display"
fi
session_run_setup
licence_agree
if [ -n "$E2E_WINE" ]; then
  careless_folders_then_good
else
  empty_then_double_install
fi
signup_skip
wait_page completed 60
completion_toggle_run
completion_toggle_notes
completion_exit
expect_setup_ends
expect_installed 'C:\Program Files\Vantiro'
expect_no_connection
echo "PASS $E2E_TEST"
