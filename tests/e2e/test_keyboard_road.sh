#!/usr/bin/env bash
# A person without a mouse: the keyboard alone, from the licence to Exit, on a desktop with a window
# manager. No window is ever clicked or activated by the test: each window the person must answer has
# the keyboard when it appears (the licence with Agree focused, the main window with "Install to:", the
# directory chooser, a message box, the sign-up field, the completion panel with Exit). Keys go wherever
# the display's focus is, as a keyboard's do. Under Wine the program also shows one taskbar entry, titled
# "Setup", all along; minimising a form takes every form away and the entry brings them back.
source "$(dirname "$0")/lib.sh"

EMAIL="keys.only@example.org"

# press KEY...: keys pressed on the display, into whatever window has its focus.
press() {
  xdotool key --delay 120 "$@"
  sleep 0.4
}
# typed TEXT: typed on the display, into whatever has its focus.
typed() {
  xdotool type --delay 40 "$1"
  sleep 0.3
}

focused_window() { xdotool getwindowfocus 2>/dev/null; }
active_window() { xdotool getactivewindow 2>/dev/null; }
# has_keyboard TITLE: the visible window titled TITLE has the display's input focus and is the one the
# window manager marks active.
has_keyboard() {
  local w
  w=$(visible_window "$1")
  [ -n "$w" ] && [ "$(focused_window)" == "$w" ] && [ "$(active_window)" == "$w" ]
}
describe_focus() {
  local f a
  f=$(focused_window)
  a=$(active_window)
  echo "the focus is on $f '$(xdotool getwindowname "$f" 2>/dev/null)', the active window is $a '$(xdotool getwindowname "$a" 2>/dev/null)'"
}
# expect_keyboard TITLE WHEN
expect_keyboard() {
  local i
  for ((i = 0; i < 100 * E2E_PATIENCE; i++)); do
    has_keyboard "$1" && return 0
    sleep 0.1
  done
  step no-keyboard
  fail "the window '$1' should have the keyboard $2; $(describe_focus)"
}

# The taskbar's entries: the clients of the window manager not marked to be left off the taskbar.
taskbar_entries() {
  local w
  for w in $(xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr -d ,); do
    xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR && continue
    printf "'%s' " "$(xdotool getwindowname "$w")"
  done
}
expect_one_entry() {
  [ -n "$E2E_WINE" ] || return 0
  expect_eq "the taskbar's entries $1" "'Setup' " "$(taskbar_entries)"
}
taskbar_entry() {
  local w
  for w in $(xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr -d ,); do
    xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || { echo "$w"; return 0; }
  done
}

e2e_session
session_run_setup

wait_window "$LICENCE"
expect_keyboard "$LICENCE" "when the licence opens"
step licence
expect_one_entry "with the licence open"
press Return  # Agree, which has the focus
wait_for 10 "the licence to close" no_window "$LICENCE"
wait_page options
expect_keyboard "$MAIN" "after Agree"
step options
expect_one_entry "on the options page"

if [ -n "$E2E_WINE" ]; then
  # The form's minimise box minimises the program: every form goes, the entry stays, iconified. The
  # entry, activated as a taskbar does, brings the main window back with the keyboard.
  xdotool windowminimize "$(visible_window "$MAIN")"
  wait_for 10 "the main window to go with the minimised program" no_window "$MAIN"
  expect_one_entry "while minimised"
  entry=$(taskbar_entry)
  xprop -id "$entry" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN ||
    fail "the taskbar entry should show the program minimised: $(xprop -id "$entry" _NET_WM_STATE)"
  xdotool windowactivate "$entry"
  wait_window "$MAIN"
  expect_keyboard "$MAIN" "when the taskbar entry is activated"
  step restored
fi

# "Install to:" has the focus: Tab goes on to Browse, and Enter opens the chooser.
press Tab Return
wait_window "$CHOOSER"
expect_keyboard "$CHOOSER" "when the chooser opens"
step chooser
press Tab Return  # from the directory list to OK
wait_for 10 "the chooser to close" no_window "$CHOOSER"
expect_keyboard "$MAIN" "after the chooser"

# Browse kept the focus: Shift+Tab goes back to "Install to:", which is emptied; Shift+Tab from there
# reaches Install, and the empty folder is refused in a message box.
press shift+Tab End shift+Home BackSpace shift+Tab Return
wait_window "$BOX"
expect_keyboard "$BOX" "when the message box opens"
step refused
press Return
wait_for 10 "the message box to close" no_window "$BOX"
expect_keyboard "$MAIN" "after the message box"
typed 'C:\Program Files\Vantiro'
press shift+Tab Return  # Install
wait_page sign-up
expect_keyboard "$MAIN" "on the sign-up panel"
typed "$EMAIL"
step sign-up
# Leaving the field (for Skip) leaves its frame and the address on the screen.
press shift+Tab
read -r l t w h < <(control_rect Unit1 Edit2) || fail "no place for the e-mail field"
blank "$MAIN" "$l" $((t + 2)) 1 $((h - 4)) && fail "the e-mail field lost its frame when the focus left it"
blank "$MAIN" $((l + 3)) $((t + 3)) $((w - 6)) $((h - 6)) && fail "the e-mail field lost its text when the focus left it"
step left-e-mail
press shift+Tab Return  # on to OK
wait_page completed 60
expect_keyboard "$MAIN" "on the completion panel"
expect_one_entry "on the completion panel"
step completed
# Exit has the focus: both boxes cleared on the way back to it, then Enter.
press shift+Tab space shift+Tab space Tab Tab
step both-cleared
press Return
expect_setup_ends

expect_installed 'C:\Program Files\Vantiro'
wait_for 10 "the sign-up notice" test -f "$RECEIVED/conn-1.bin"
notice=$(cat "$RECEIVED/conn-1.bin")
[[ "$notice" == *" - $EMAIL" ]] || fail "the notice should carry the address typed, $EMAIL; it reads '$notice'"
echo "PASS $E2E_TEST"
