#!/usr/bin/env bash
# Under Wine: setup.exe started from a Downloads folder where DLLs were left beside it, each named like a
# DLL that the program or the system's own DLLs load after it starts (planted/planted.sh), and Wine told
# to prefer a DLL of each name found there over its own ("NAME=n,b"), so that it searches as Windows
# does: the program's folder first, unless the program restricts the search. The default road, sign-up
# included, loads none of them. Each planted DLL is a probe that writes its path to a log when it is
# loaded and exports nothing, so a program that loaded one fails when it calls into it: the road then
# names the probes loaded.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/planted/planted.sh"
[ -n "$E2E_WINE" ] || { echo "usage: bash $0 WINDOWS_BUILD_DIR   (holding setup.exe)" >&2; exit 2; }

e2e_session
DOWNLOADS="$WORK/downloads"
mkdir -p "$DOWNLOADS"
cp "$E2E_BUILD/setup.exe" "$DOWNLOADS/setup.exe"
plant_probes "$DOWNLOADS" "$WINE_BUILD_ARCH" "$WORK" || fail "could not build the probe DLL for $WINE_BUILD_ARCH"
export WINE_SETUP_EXE="$DOWNLOADS/setup.exe"

# Every failure names the probes loaded: once one is, the program may fail on any page.
eval "lib_$(declare -f fail)"
fail() {
  local probes
  probes=$(planted_loaded "$WORK")
  lib_fail "$*${probes:+
    planted DLLs loaded from beside setup.exe: $probes}"
}

session_run_setup
licence_agree
options_install
signup_ok "planted@example.org"
wait_page completed 60
step completed
wait_for 10 "the sign-up notice" test -s "$RECEIVED/conn-1.part"
completion_toggle_run
completion_toggle_notes
completion_exit
expect_setup_ends
expect_installed 'C:\Program Files\Vantiro'

[ -z "$(planted_loaded "$WORK")" ] || fail "setup.exe loaded DLLs planted beside it"
echo "PASS $E2E_TEST: none of the ${#PLANTED[@]} DLLs planted beside setup.exe was loaded (${PLANTED[*]})"
