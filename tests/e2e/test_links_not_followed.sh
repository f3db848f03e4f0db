#!/usr/bin/env bash
# Links setup did not expect are not followed. First run: the installation folder is a link to another
# folder (under Wine a Unix link to a folder shows as a reparse point); setup refuses it as a failed copy,
# writes nothing where it points, and the product folder keeps every file. Second run, into a real
# folder: readme.txt in the product folder is a second name (a hard link) of a file only the
# administrators should read; it is named as not installed and stays, and the rest installs. That file
# holds the very bytes the product ships, so that the catalogue's check passes it and only the second
# name refuses it.
source "$(dirname "$0")/lib.sh"

e2e_session
ELSEWHERE=$(host_path 'C:\Elsewhere')
mkdir -p "$ELSEWHERE" "$(host_path 'C:\Program Files')"
echo "someone's document" >"$ELSEWHERE/vantro.doc"
ln -s "$ELSEWHERE" "$(host_path 'C:\Program Files\Vantiro')"
session_run_setup
licence_agree
options_install
signup_skip
wait_window "$BOX"
step link-refused
keys "$BOX" Return
expect_setup_ends
expect_eq "what the link points at" "vantro.doc" "$(ls -A "$ELSEWHERE")"
expect_eq "the document there" "someone's document" "$(cat "$ELSEWHERE/vantro.doc")"
expect_eq "the product folder" "$(cd "$ORIGINAL" && sha256sum * | sort)" "$(cd "$PRODUCT" && sha256sum * | sort)"

rm "$(host_path 'C:\Program Files\Vantiro')"
SECRET=$(host_path 'C:\secret.txt')
cp "$ORIGINAL/readme.txt" "$SECRET"
rm "$PRODUCT/readme.txt"
ln "$SECRET" "$PRODUCT/readme.txt"
session_run_setup
licence_agree
options_install
signup_skip
wait_window "$BOX" 60
step hard-link-named
keys "$BOX" Return
wait_page completed 60
completion_toggle_run
completion_toggle_notes
completion_exit
expect_setup_ends
DIR=$(host_path 'C:\Program Files\Vantiro')
expect_absent "$DIR/readme.txt" "a readme.txt copied from the hard link"
expect_same_file "$ORIGINAL/vantro.exe" "$DIR/vantro.exe" "the installed main program"
[ "$PRODUCT/readme.txt" -ef "$SECRET" ] || fail "the hard link in the product folder should stay as it was"
echo "PASS $E2E_TEST"
