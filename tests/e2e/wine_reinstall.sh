#!/usr/bin/env bash
# Under Wine: setup.exe run a second time over its own installation, as a person installs an update. The
# first run installs with the desktop icon ticked and the sign-up skipped; the second, from a fresh copy
# of the same product (setup.exe installs only the files its catalogue names, so a changed file would be
# refused: test_changed_product shows that), installs to the same folder with the icon ticked again and
# sends the notice. Afterwards the folder holds the product's files, the second product folder is empty,
# the registry has the same records, the desktop exactly one Vantiro.lnk and the Start Menu folder its
# four links, nothing twice.
source "$(dirname "$0")/lib.sh"
[ -n "$E2E_WINE" ] || { echo "usage: bash $0 WINDOWS_BUILD_DIR   (holding setup.exe)" >&2; exit 2; }

DIR='C:\Program Files\Vantiro'

# install_with_icon [EMAIL]: the default road with the desktop icon ticked; without EMAIL, Skip.
install_with_icon() {
  session_run_setup
  licence_agree
  options_toggle_desktop
  options_install
  if [ -n "${1:-}" ]; then signup_ok "$1"; else signup_skip; fi
  wait_page completed 60
  step completed
  completion_toggle_run
  completion_toggle_notes
  completion_exit
  expect_setup_ends
}

e2e_session
install_with_icon
expect_installed "$DIR"
first_readme=$(host_path "$DIR\\readme.txt")
cmp -s "$ORIGINAL/readme.txt" "$first_readme" || fail "the first run's release notes did not arrive"

# The product again, over its own installation.
platform_make_product
rm -rf "$ORIGINAL"
cp -a "$PRODUCT" "$ORIGINAL"
install_with_icon "update@example.org"

expect_installed "$DIR"
expect_start_menu_links "$DIR"
desktop=$(desktop_dir)
expect_link "$desktop/Vantiro.lnk" "$DIR\\vantro.exe"
expect_eq "files on the desktop" "Vantiro.lnk" "$(ls -A "$desktop")"
wait_for 10 "the update's sign-up notice" test -f "$RECEIVED/conn-1.bin"
expect_eq "connections in all (the first run skipped the sign-up)" "conn-1" "$(connections | tr '\n' ' ' | sed 's/ $//')"
[[ $(cat "$RECEIVED/conn-1.bin") == *" - update@example.org" ]] ||
  fail "the notice should carry update@example.org; it reads '$(cat "$RECEIVED/conn-1.bin")'"
echo "PASS $E2E_TEST"
