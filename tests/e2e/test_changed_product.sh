#!/usr/bin/env bash
# One byte of vantro.exe changed, its size kept: Install lets it by (the size is right), the copy reads
# it and the check refuses it before it takes its name. The message names the file; after OK there the
# installer ends with nothing installed, the product folder as it was and no "installdir" left.
source "$(dirname "$0")/lib.sh"

e2e_session
main="$PRODUCT/vantro.exe"
offset=$(($(stat -c %s "$main") / 2))
byte=$(od -An -tu1 -j "$offset" -N1 "$main" | tr -d ' ')
printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of="$main" bs=1 seek="$offset" conv=notrunc 2>/dev/null
cp "$main" "$ORIGINAL/vantro.exe"
session_run_setup

licence_agree
options_install
signup_ok "changed@example.org"
wait_window "$BOX"
step refused
if [ -n "$E2E_WINE" ]; then
  shown=$(wine_env && "$WINE" "$E2E_BUILD/box_text_shown.exe" "$BOX" 2>/dev/null) || fail "no message box text:"$'\n'"$shown"
  joined=$(sed 's/^[^:]*: //' <<<"$shown" | tr -d '\r' | paste -sd ' ')  # the box's lines, one text
  [[ $joined == *"The file vantro.exe in this folder is not the one this setup was made for"* ]] ||
    fail "the box does not name the changed file:"$'\n'"$shown"
fi
answer_box "$BOX"
expect_setup_ends

expect_eq "the product folder" "$(cd "$ORIGINAL" && sha256sum * | sort)" "$(cd "$PRODUCT" && sha256sum * | sort)"
expect_eq "files in the installation directory" "" "$(ls -A "$(host_path 'C:\Program Files\Vantiro')" 2>/dev/null)"
expect_absent "$WINROOT/drive_c/windows/uninst1.exe" "an uninstaller"
expect_eq "shortcut files in the root" "" "$(shortcut_files)"
reg_has_key "$(SYSTEM_HIVE)" "$UNINSTALL_KEY" && fail "the uninstall entry was written"
expect_eq "installdir in $PRODUCT_KEY" '' "$(reg_value "$(SYSTEM_HIVE)" "$PRODUCT_KEY" installdir)"
echo "PASS $E2E_TEST"
