#!/usr/bin/env bash
# The signed program is still the program: this build's setup.exe, signed with a throwaway certificate
# (scripts/sign.sh, as the release signs), verifies and walks the default road under Wine whole, and
# refuses the demo product with one byte of vantro.exe changed.
#   bash tests/e2e/wine_signed_default_install.sh BUILD_DIR     (a Windows build folder)
set -euo pipefail
build=$(cd "${1:?usage: bash $0 BUILD_DIR}" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
signed=$build/signed
rm -rf "$signed"
mkdir -p "$signed"
bash "$repo/scripts/test-certificate.sh" "$signed/certificate"
SIGN_CERT=$signed/certificate/cert.pem SIGN_KEY=$signed/certificate/key.pem \
  SIGN_PASS_FILE=$signed/certificate/pass.txt bash "$repo/scripts/sign.sh" "$build/setup.exe" "$signed/setup.exe"
cmp -s "$build/setup.exe" "$signed/setup.exe" && { echo "FAIL: signing changed nothing" >&2; exit 1; }
cp "$build/vantiro_window.exe" "$build/box_text_shown.exe" "$signed/"
# A copy of the build's Wine prefix template, when made, serves this folder too (a copy: the sessions
# copy the template as they find it, and a link would let this road install into the template itself).
[ ! -e "$build/wine-template/.made" ] || cp -a "$build/wine-template" "$signed/wine-template"
bash "$repo/tests/e2e/test_default_install.sh" "$signed"
bash "$repo/tests/e2e/test_changed_product.sh" "$signed"
