#!/usr/bin/env bash
# Under Wine at 144 dots per inch (the prefix's LogPixels): the windows are half as large again as the
# layouts, every control where the layout puts it at that scale, and the road a person walks there is
# the same: Agree, the desktop icon ticked, Install, an address, OK, Exit. Everything lands where it
# should and the notice arrives. The screenshots show each page at that size.
source "$(dirname "$0")/lib.sh"
[ -n "$E2E_WINE" ] || { echo "usage: bash $0 WINDOWS_BUILD_DIR   (holding setup.exe)" >&2; exit 2; }

export WINE_DPI=144
# shellcheck disable=SC2034  # read by lib.sh's clicks
E2E_SCALE=150

# The pages told apart by what only one page draws in a place (the points PAGE_PROBES name fall on
# 1-pixel lines, which scaling moves): the start of "Install to:" (options page), the label of Exit
# (completion panel), OK and Skip (sign-up panel); none of them while the files are copied.
# ink CONTROL DX DY W H: something is drawn in the rectangle at DX,DY from the corner of the control
# (of Unit1's layout), W by H, at the layouts' scale.
ink() {
  local left top
  read -r left top _ < <(control_rect Unit1 "$1") || fail "no place for $1"
  ! blank "$MAIN" "$(scaled $((left + $2)))" "$(scaled $((top + $3)))" "$(scaled "$4")" "$(scaled "$5")"
}
page_of_main() {
  if ink Label1 2 2 13 8; then echo options         # the start of "Install to:"
  elif ink Button1 18 11 40 7; then echo completed  # Exit's label
  elif ink BitBtn4 7 2 120 21; then echo sign-up    # OK, and Skip beside it
  else echo installing; fi
}

e2e_session
session_run_setup
wait_window "$LICENCE" 60
read -r width height < <(window_size "$LICENCE")
# The licence window's client area is 551x348 at 96 DPI.
((width >= 551 * 3 / 2 - 4 && width <= 551 * 3 / 2 + 4 && height >= 348 * 3 / 2 - 4)) ||
  fail "the licence window at 144 DPI should be about $((551 * 3 / 2))x$((348 * 3 / 2)); it is ${width}x$height"
licence_agree
options_toggle_desktop
step desktop-ticked
options_install
signup_ok "high.dpi@example.org"
wait_page completed 60
step completed
completion_toggle_run
completion_toggle_notes
completion_exit
expect_setup_ends

expect_installed 'C:\Program Files\Vantiro'
expect_start_menu_links 'C:\Program Files\Vantiro'
expect_link "$(desktop_dir)/Vantiro.lnk" 'C:\Program Files\Vantiro\vantro.exe'
wait_for 10 "the sign-up notice" test -f "$RECEIVED/conn-1.bin"
[[ $(cat "$RECEIVED/conn-1.bin") == *" - high.dpi@example.org" ]] ||
  fail "the notice should end with the address typed; it reads '$(cat "$RECEIVED/conn-1.bin")'"
echo "PASS $E2E_TEST"
