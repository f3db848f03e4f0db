#!/usr/bin/env bash
# Under Wine: Exit with "Run Vantiro Now" and "View Release Notes" ticked, as they come. The installed
# program opens its window, and the Windows directory's text editor (Wine's own) opens the installed
# release notes, although their path holds a space. (The Linux road, test_exit_starts_programs.sh,
# records the editor's arguments with a stand-in editor; here the editor is the system's.)
source "$(dirname "$0")/lib.sh"
[ -n "$E2E_WINE" ] || { echo "usage: bash $0 WINDOWS_BUILD_DIR   (holding setup.exe)" >&2; exit 2; }

e2e_session
session_run_setup
licence_agree
options_install
signup_skip
wait_page completed
step both-ticked
completion_exit
expect_setup_ends

wait_window Vantiro
pid=$(pid_of_window Vantiro)
[ -n "$pid" ] || fail "no process found for the Vantiro window"
expect_eq "the Vantiro window's program" 'C:\Program Files\Vantiro\vantro.exe' \
  "$(tr '\0' '\n' <"/proc/$pid/cmdline" | head -n 1)"

editor_window() { xdotool search --onlyvisible --name '^readme(\.txt)? - Notepad$' 2>/dev/null | head -n 1; }
has_editor_window() { [ -n "$(editor_window)" ]; }  # asked anew on every try of the wait
wait_for 30 "the text editor's window on readme.txt" has_editor_window
step program-and-notes
editor=$(xdotool getwindowpid "$(editor_window)")
args=$(tr '\0' '\n' <"/proc/$editor/cmdline")
expect_eq "the document the editor got" 'C:\Program Files\Vantiro\readme.txt' "$(sed -n 2p <<<"$args" | tr -d '"')"
expect_same_file "$ORIGINAL/readme.txt" "$(host_path 'C:\Program Files\Vantiro\readme.txt')" "the release notes"
echo "PASS $E2E_TEST"
