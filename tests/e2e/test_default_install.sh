#!/usr/bin/env bash
# The default road: Agree, Install with the options as they come, an e-mail address, OK, then Exit with
# both programs cleared. Everything lands where it should, the sign-up notice arrives once on a
# connection that stays open until the installer ends, stamped with local time, and nothing is started.
source "$(dirname "$0")/lib.sh"

# The notice's time is local time: in a zone 13 h 30 min east of UTC, a stamp in UTC cannot pass. (Wine
# reads no such zone string: its clock went weeks astray under it, so under Wine the host's zone stays.)
[ -n "${E2E_WINE:-}" ] || export TZ='<+1330>-13:30'
e2e_session
# Typed as UTF-8 on the display; the notice carries the installer's code page, Windows-1252.
EMAIL="zoë.müller@example.org"
# Under Wine a character that xdotool types through a key it remaps for the purpose may be lost (Wine
# has not read the new key map yet): there the address is plain ASCII.
[ -n "$E2E_WINE" ] && EMAIL="zoe.mueller@example.org"

# What Exit could start: the product and the text editor, each a program that stays until ended: the
# demo program is a window (and the product the installer's catalogue names, so it stays as shipped),
# the editor is planted. The test's end ends either if it runs. (Under Wine they are Windows programs;
# what Exit starts there is shown by test_exit_starts_programs.)
if [ -z "$E2E_WINE" ]; then
  E2E_PLANTED+=("$(host_path 'C:\Program Files\Vantiro\vantro.exe')")
  plant_program "$WINROOT/drive_c/windows/notepad.exe"
fi
session_run_setup

licence_agree
options_install
signup_ok "$EMAIL"
wait_page completed
step completed

# The installation is complete while the installer still runs.
expect_installed 'C:\Program Files\Vantiro'
expect_start_menu_links 'C:\Program Files\Vantiro'
expect_eq "shortcuts on the desktop" "" "$(ls -A "$(desktop_dir)")"

# One connection, the notice on it, still open.
wait_for 10 "the sign-up notice" test -s "$RECEIVED/conn-1.part"
expect_eq "connections so far" "conn-1" "$(connections | tr '\n' ' ' | sed 's/ $//')"
expect_file "$RECEIVED/conn-1.open" "the open connection's mark (the installer still runs)"
expect_absent "$RECEIVED/conn-1.bin" "a closed connection (the installer still runs)"

completion_toggle_run
completion_toggle_notes
step both-cleared
completion_exit
expect_setup_ends

# The connection closes with the installer, and carried exactly the one notice.
wait_for 10 "the sign-up connection to close after the installer ended" test -f "$RECEIVED/conn-1.bin"
expect_absent "$RECEIVED/conn-1.open"
expect_eq "connections in all" "conn-1" "$(connections | tr '\n' ' ' | sed 's/ $//')"
notice=$(iconv -f CP1252 -t UTF-8 "$RECEIVED/conn-1.bin")
notice_start="Vantiro $E2E_VERSION - "
[[ "$notice" == "$notice_start"* ]] && [[ "${notice#"$notice_start"}" =~ ^([0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2})\ -\ (.*)$ ]] ||
  fail "the notice should read '${notice_start}YYYY-MM-DD HH:MM:SS - $EMAIL'; it reads '$notice'"
stamp=${BASH_REMATCH[1]}
expect_eq "address in the notice" "$EMAIL" "${BASH_REMATCH[2]}"
printf '%s%s - %s' "$notice_start" "$stamp" "$EMAIL" | iconv -f UTF-8 -t CP1252 >"$WORK/expected-notice.bin"
cmp -s "$WORK/expected-notice.bin" "$RECEIVED/conn-1.bin" ||
  fail "the bytes received are not the notice in Windows-1252 with nothing before or after it:
    expected: $(od -An -tx1 "$WORK/expected-notice.bin" | tr -d " \n")
    received: $(od -An -tx1 "$RECEIVED/conn-1.bin" | tr -d " \n")"
seconds=$(date -d "$stamp" +%s) || fail "the notice's time is no date: $stamp"
((seconds >= E2E_BEGAN && seconds <= $(date +%s))) ||
  fail "the notice's time $stamp is not the local time of this run (began $(date -d "@$E2E_BEGAN" '+%F %T'))"

# Nothing was started on Exit.
if [ -z "$E2E_WINE" ]; then
  expect_not_started "$(host_path 'C:\Program Files\Vantiro\vantro.exe')" "the installed program"
  expect_not_started "$WINROOT/drive_c/windows/notepad.exe" "the text editor (release notes)"
fi
echo "PASS $E2E_TEST"
