#!/usr/bin/env bash
# Exit with "Run Vantiro Now" and "View Release Notes" ticked, as they come: the installed program
# opens its window, and the Windows directory's text editor gets the installed release notes as one
# argument, although their path holds a space. On Linux a stand-in editor records its arguments; under
# Wine the editor is the system's own, and its window shows which document it opened. On Linux both run
# in the installation folder, not in the folder setup was started from.
source "$(dirname "$0")/lib.sh"

e2e_session
if [ -z "$E2E_WINE" ]; then
  installed_program=$(host_path 'C:\Program Files\Vantiro\vantro.exe')
  # The root's text-editor launcher, replaced before the first run (seeding leaves an existing one
  # alone) by one that records how it was called.
  mkdir -p "$WINROOT/drive_c/windows"
  cat >"$WINROOT/drive_c/windows/notepad.exe" <<SCRIPT
#!/bin/sh
{ echo "\$#"; for a in "\$@"; do printf '%s\n' "\$a"; done; } >"$WORK/editor-args.tmp"
pwd -P >"$WORK/editor-folder"
mv "$WORK/editor-args.tmp" "$WORK/editor-args"
SCRIPT
  chmod 755 "$WINROOT/drive_c/windows/notepad.exe"
fi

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
if [ -n "$E2E_WINE" ]; then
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
  exit 0
fi

step program-started
[ -n "$pid" ] || pid=$(pids_running "$installed_program" | head -n 1)
[ -n "$pid" ] || fail "no process found for the Vantiro window"
SESSION_PIDS+=("$pid")  # ended with the session, should a check below fail
expect_eq "the Vantiro window's program" "$(readlink -f "$installed_program")" "$(readlink -f "/proc/$pid/exe")"
installed_folder=$(readlink -f "$(host_path 'C:\Program Files\Vantiro')")
expect_eq "the folder the program runs in" "$installed_folder" "$(readlink -f "/proc/$pid/cwd")"

wait_for 10 "the text editor to be started" test -f "$WORK/editor-args"
expect_eq "how many arguments the editor got" 1 "$(head -n 1 "$WORK/editor-args")"
document=$(sed -n 2p "$WORK/editor-args")
[[ "$document" == /* ]] || fail "the editor's argument is no host path: '$document'"
expect_eq "the document the editor got (resolved)" "$(readlink -f "$(host_path 'C:\Program Files\Vantiro\readme.txt')")" \
  "$(readlink -f "$document")"
expect_same_file "$ORIGINAL/readme.txt" "$document" "the document the editor got"
expect_eq "the folder the editor runs in" "$installed_folder" "$(cat "$WORK/editor-folder")"

kill "$pid"
wait_for 10 "the Vantiro window to close" no_window Vantiro
echo "PASS $E2E_TEST"
