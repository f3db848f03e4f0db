#!/usr/bin/env bash
# Under Wine: the i686 release build in a 64-bit prefix, as on 64-bit Windows. The default road with
# Skip; the files land in C:\Program Files\Vantiro as typed, and the values in the 32-bit view of
# HKLM\Software: read with /reg:32 they are HKLM\Software\vnta and the uninstall entry, read with
# /reg:64 (as 64-bit programs and the 64-bit registry editor see them) they are under
# HKLM\Software\WOW6432Node, and HKLM\Software\vnta is not there.
#   bash tests/e2e/wine_wow64_registry_view.sh build-win32
export WINE_SESSION_ARCH=win64  # read by wine_session.sh as lib.sh sources it
source "$(dirname "$0")/lib.sh"
[ -n "$E2E_WINE" ] || { echo "usage: bash $0 I686_BUILD_DIR   (holding setup.exe)" >&2; exit 2; }
[ "$WINE_BUILD_ARCH" == i686 ] || skip "$E2E_BUILD is an $WINE_BUILD_ARCH build; this road is the i686 program's"
[ -x /usr/lib/wine/wine64 ] || skip "a 64-bit prefix needs Wine's 64-bit loader, /usr/lib/wine/wine64"

e2e_session
session_run_setup
licence_agree
options_install
signup_skip
wait_page completed 60
completion_toggle_run
completion_toggle_notes
completion_exit
expect_setup_ends

dir=$(host_path 'C:\Program Files\Vantiro')
for name in "${PROGRAM_FILES[@]}"; do expect_same_file "$ORIGINAL/$name" "$dir/$name" "installed $name"; done
expect_same_file "$ORIGINAL/uninst1.exe" "$WINROOT/drive_c/windows/uninst1.exe" 'the uninstaller in C:\windows'
expect_start_menu_links 'C:\Program Files\Vantiro'

uninstall='Microsoft\Windows\CurrentVersion\Uninstall\Vantiro'
for view in 32 64; do
  node=""
  [ "$view" == 64 ] && node='WOW6432Node\'
  expect_eq "installdir in HKLM\\Software\\${node}vnta (/reg:$view)" 'C:\Program Files\Vantiro' \
    "$(wine_reg "HKLM\\Software\\${node}vnta" installdir "$view")"
  expect_eq "Displayname in HKLM\\Software\\${node}$uninstall (/reg:$view)" Vantiro \
    "$(wine_reg "HKLM\\Software\\${node}$uninstall" Displayname "$view")"
  expect_eq "UninstallString in HKLM\\Software\\${node}$uninstall (/reg:$view)" 'C:\windows\uninst1.exe' \
    "$(wine_reg "HKLM\\Software\\${node}$uninstall" UninstallString "$view")"
done
wine_has_key 'HKLM\Software\vnta' 64 && fail 'HKLM\Software\vnta is in the 64-bit view; a 32-bit program writes to the 32-bit view'
wine_has_key "HKLM\\Software\\$uninstall" 64 &&
  fail "the uninstall entry is in the 64-bit view; a 32-bit program writes to the 32-bit view"
echo "PASS $E2E_TEST"
