#!/usr/bin/env bash
# The Windows folder refuses the uninstaller (a folder stands at its name). The message naming the files
# not installed says that Vantiro gets no Uninstall entry and no Uninstall shortcut, the installation
# completes, and neither points at an uninstaller that is not there. The uninstaller stays in the
# product folder; every other file is installed.
source "$(dirname "$0")/lib.sh"

e2e_session
mkdir -p "$WINROOT/drive_c/windows/uninst1.exe/inside"
session_run_setup

licence_agree
options_install
signup_skip
wait_window "$BOX"
step files-not-installed
answer_box "$BOX"
wait_page completed
step completed

expect_installed_files() {
  local f
  for f in "${PROGRAM_FILES[@]}"; do
    expect_eq "$f installed" "$(sha256sum <"$ORIGINAL/$f")" "$(sha256sum <"$(host_path 'C:\Program Files\Vantiro')/$f")"
  done
}
expect_installed_files
expect_file "$PRODUCT/uninst1.exe" "the uninstaller kept in the product folder"
reg_has_key "$(SYSTEM_HIVE)" "$UNINSTALL_KEY" && fail "the uninstall entry was written"
expect_file "$(start_menu_dir)/Vantiro.lnk" "the program's Start Menu link"
expect_absent "$(start_menu_dir)/Uninstall.lnk" "an Uninstall link"
completion_exit
expect_setup_ends
echo "PASS $E2E_TEST"
