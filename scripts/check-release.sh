#!/usr/bin/env bash
# The release's checks, run by the test command after it built the Windows programs:
#  - reproducible: the release (scripts/release.sh), made in a clone of this tree elsewhere (another
#    source folder, another build folder, a later time), is the same bytes as the test command's i686
#    build of this tree (BUILD_DIR/setup.exe);
#  - signed: that release, signed with a certificate made here for the purpose, verifies and still passes
#    the static checks; a wrong password signs nothing; one byte changed after signing fails
#    verification; the signature taken off gives back the unsigned program, so a published setup.exe
#    can be checked against a rebuild;
#  - catalogued: no release is made without a product folder; the release of the demo product (the one
#    BUILD_DIR's setup.exe names) carries its catalogue, signed, and lists it in RELEASE.txt; a product
#    file changed by one byte is not what it names (the road tests/e2e/wine_signed_default_install.sh
#    shows the signed program refusing it under Wine).
#   bash scripts/check-release.sh [BUILD_DIR]       default build-win32 (made by scripts/build-windows.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build_dir=${1:-build-win32}
built=$build_dir/setup.exe
[ -f "$built" ] || { echo "check-release: no $built; build it first (bash scripts/build-windows.sh setup)" >&2; exit 2; }
[ -f "$build_dir/vantiro_window.exe" ] ||
  { echo "check-release: no $build_dir/vantiro_window.exe, the demo product's program; build it first (bash scripts/build-windows.sh setup vantiro_window)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/check-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "check-release: FAIL: $*"
  failed=1
}

# A clone of this commit elsewhere, with this tree's changes not yet committed laid over it (the test
# command checks the tree as it is).
clone="$work/elsewhere/a-clone-of-the-sources"
git clone -q --shared --no-checkout "$repo" "$clone"
git -C "$clone" checkout -q --detach "$(git rev-parse HEAD)"
git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$clone"
git ls-files -z --deleted | (cd "$clone" && xargs -0 -r rm -f)

# The demo product, as the build made it for the catalogue of BUILD_DIR's setup.exe.
product=$work/product
bash scripts/demo/make-product.sh "$product" "$build_dir/vantiro_window.exe" "$build_dir/vantiro_window.exe"

# No product folder, no release.
if bash "$clone/scripts/release.sh" --allow-dirty --build-dir "$work/no-product/build" --dist "$work/no-product/dist" \
  >"$work/no-product.log" 2>&1 || [ -e "$work/no-product/dist/setup.exe" ]; then
  fail "a release was made without a product folder"
fi
grep -q "catalogue" "$work/no-product.log" || fail "the refusal of a release without a product does not say why"

bash scripts/test-certificate.sh "$work/certificate" # cert.pem, key.pem (encrypted), pass.txt
cert=$work/certificate/cert.pem key=$work/certificate/key.pem
SIGN_CERT=$cert SIGN_KEY=$key SIGN_PASS_FILE=$work/certificate/pass.txt \
  bash "$clone/scripts/release.sh" --allow-dirty --product "$product" --build-dir "$work/elsewhere/build" --dist "$work/dist" \
  >"$work/release.log" 2>&1 || { cat "$work/release.log"; fail "scripts/release.sh failed"; exit 1; }
release=$work/elsewhere/build/setup.exe
for f in setup.exe SHA256SUMS RELEASE.txt; do [ -s "$work/dist/$f" ] || fail "the release made no $f"; done
(cd "$work/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the shipped setup.exe"
grep -q '^Signed: *Authenticode' "$work/dist/RELEASE.txt" || fail "RELEASE.txt does not say the program is signed"

a=$(sha256sum <"$built" | cut -d' ' -f1)
b=$(sha256sum <"$release" | cut -d' ' -f1)
echo "check-release: sha256 $a  $built"
echo "check-release: sha256 $b  the release, built from a clone in $work/elsewhere"
if [ "$a" != "$b" ]; then
  fail "two builds of one tree differ; first differing bytes (offset, one, other):"
  cmp -l "$built" "$release" | head -n 5
fi
grep -q "$b" "$work/dist/RELEASE.txt" || fail "RELEASE.txt does not give the unsigned build's checksum"

# The signed program: it verifies, it is still the checked program, and its signature comes off whole.
signed=$work/dist/setup.exe
osslsigncode verify -CAfile "$cert" -in "$signed" >"$work/verify.log" 2>&1 ||
  { cat "$work/verify.log"; fail "the signed release does not verify"; }
bash scripts/check-win32.sh "$signed" >/dev/null || fail "the signed release fails the static checks"
osslsigncode remove-signature -in "$signed" -out "$work/unsigned.exe" >/dev/null 2>&1
cmp -s "$work/unsigned.exe" "$release" || fail "the signed release less its signature is not the unsigned build"

# The password from the environment signs too; a wrong one signs nothing.
SIGN_CERT=$cert SIGN_KEY=$key SIGN_PASS=$(cat "$work/certificate/pass.txt") \
  bash scripts/sign.sh "$release" "$work/env-signed.exe" >/dev/null || fail "signing with SIGN_PASS failed"
if SIGN_CERT=$cert SIGN_KEY=$key SIGN_PASS=wrong bash scripts/sign.sh "$release" "$work/wrong.exe" >/dev/null 2>&1 ||
  [ -e "$work/wrong.exe" ]; then
  fail "a wrong password signed (or left a file)"
fi

# One byte changed after signing (early in the code, the middle, the last byte before the signature)
# fails verification.
size=$(stat -c %s "$release")
for offset in 4096 $((size / 2)) $((size - 1)); do
  cp "$signed" "$work/tampered.exe"
  byte=$(od -An -tu1 -j "$offset" -N1 "$work/tampered.exe" | tr -d ' ')
  printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of="$work/tampered.exe" bs=1 seek="$offset" conv=notrunc 2>/dev/null
  if osslsigncode verify -CAfile "$cert" -in "$work/tampered.exe" >/dev/null 2>&1; then
    fail "a byte changed at offset $offset after signing still verifies"
  fi
done

# The signed release carries the product's catalogue, as RELEASE.txt lists it; one byte changed in a
# product file makes a line the program does not carry.
cmake -DPRODUCT="$product" -DOUT="$work/catalogue.txt" -P scripts/catalogue.cmake
carries() { python3 -c 'import sys; sys.exit(0 if open(sys.argv[2], "rb").read() in open(sys.argv[1], "rb").read() else 1)' "$@"; }
[ "$(wc -l <"$work/catalogue.txt")" -eq 6 ] || fail "the demo product's catalogue does not name six files"
carries "$signed" "$work/catalogue.txt" || fail "the signed release does not carry the product's catalogue"
while read -r name size digest; do
  grep -q "^ *$name $size $digest\$" "$work/dist/RELEASE.txt" || fail "RELEASE.txt does not list $name $size $digest"
done <"$work/catalogue.txt"
cp -a "$product" "$work/changed"
offset=$(($(stat -c %s "$work/changed/vantro.exe") / 2))
byte=$(od -An -tu1 -j "$offset" -N1 "$work/changed/vantro.exe" | tr -d ' ')
printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of="$work/changed/vantro.exe" bs=1 seek="$offset" conv=notrunc 2>/dev/null
cmake -DPRODUCT="$work/changed" -DOUT="$work/changed.txt" -P scripts/catalogue.cmake
head -n 1 "$work/changed.txt" >"$work/changed-line.txt"
if cmp -s "$work/changed.txt" "$work/catalogue.txt" || carries "$signed" "$work/changed-line.txt"; then
  fail "vantro.exe with one byte changed is still what the release names"
fi

((failed == 0)) && echo "check-release: reproducible (two folders, one sha256), signed, verified; a changed byte fails verification; carries the product's catalogue, which a changed product file does not match"
exit "$failed"
