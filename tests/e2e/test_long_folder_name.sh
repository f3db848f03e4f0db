#!/usr/bin/env bash
# A message box naming a path with one very long folder name (230 characters, no space, no "\" or "-"
# inside it) stays within the 1,024-pixel screen. The Linux program's drawn box breaks a word wider
# than its line; under Wine the system's box breaks lines only between words, and the installer gives
# such a word line breaks of its own, so the whole path is shown.
source "$(dirname "$0")/lib.sh"

e2e_session
long=$(printf 'Vantiro%.0s' $(seq 33) | cut -c1-230)
mkdir -p "$(host_path 'C:\')/$long"
printf 'not a folder\n' >"$(host_path 'C:\')/$long/f"
session_run_setup
licence_agree
options_install_to
keys "$MAIN" End shift+Home BackSpace
wait_keyboard "$MAIN"
xdotool type --delay 4 "C:\\$long\\f\\V"
sleep 0.3
click_on "$MAIN" Unit1 BitBtn3  # Install
wait_window "$BOX"
step long-name-refused
read -r width height < <(window_size "$BOX")
left=$(xdotool getwindowgeometry --shell "$(visible_window "$BOX")" | awk -F= '$1 == "X" {print $2}')
[ "$width" -le 1024 ] || fail "the message box is $width pixels wide, wider than the screen"
[ "$left" -ge 0 ] && [ $((left + width)) -le 1024 ] || fail "the message box runs off the screen (x $left, $width wide)"
[ "$height" -le 768 ] || fail "the message box is $height pixels high"
if [ -n "$E2E_WINE" ]; then
  # Every character is shown: each line the box shows, drawn in its font, ends within its text's width.
  shown=$(wine_env && "$WINE" "$E2E_BUILD/box_text_shown.exe" "$BOX" 2>/dev/null) ||
    fail "a line of the message box is cut off (or no box was found):"$'\n'"$shown"
  joined=$(sed 's/^[^:]*: //' <<<"$shown" | tr -d '\r\n')
  [[ $joined == *"C:\\$long\\f is a file"* ]] || fail "the box does not show the whole path:"$'\n'"$shown"
fi
keys "$BOX" Return
wait_for 10 "the message box to close" no_window "$BOX"
wait_page options
options_quit
expect_setup_ends
echo "PASS $E2E_TEST"
