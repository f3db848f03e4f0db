#!/usr/bin/env bash
# The release's checks, run by the test command:
#  - reproducible: the release (scripts/release.sh) and a second build of a copy of the same tree, in
#    other folders under other names, are the same bytes;
#  - signed: the release signed with a certificate made here for the purpose verifies; a wrong password
#    signs nothing; one byte changed after signing fails verification; the signature removed gives back
#    the unsigned program, so a published setup.exe can be checked against a rebuild.
#   bash scripts/check-release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d "${TMPDIR:-/tmp}/check-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "check-release: FAIL: $*"
  failed=1
}

bash scripts/test-certificate.sh "$work"  # cert.pem, key.pem (encrypted), pass.txt

# The release, signed, from this tree (committed or not) into folders of the check's own.
SIGN_CERT=$work/cert.pem SIGN_KEY=$work/key.pem SIGN_PASS_FILE=$work/pass.txt \
  bash scripts/release.sh --allow-dirty --build-dir "$work/release-build" --dist "$work/dist" >"$work/release.log" 2>&1 ||
  { cat "$work/release.log"; fail "scripts/release.sh failed"; exit 1; }
for f in setup.exe SHA256SUMS RELEASE.txt; do [ -s "$work/dist/$f" ] || fail "the release made no $f"; done
(cd "$work/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the shipped setup.exe"
grep -q '^Signed: *Authenticode' "$work/dist/RELEASE.txt" || fail "RELEASE.txt does not say the program is signed"

# The same tree copied elsewhere, under a name of another length, built again.
copy="$work/another/clone-of-the-sources"
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$copy"
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD) bash scripts/build-release.sh "$copy" "$work/b"
a=$(sha256sum <"$work/release-build/setup.exe" | cut -d' ' -f1)
b=$(sha256sum <"$work/b/setup.exe" | cut -d' ' -f1)
echo "check-release: sha256 $a  (release build, $work/release-build)"
echo "check-release: sha256 $b  (a copy of the tree built in $work/b)"
if [ "$a" != "$b" ]; then
  fail "two builds of one tree differ; first differing bytes:"
  cmp -l "$work/release-build/setup.exe" "$work/b/setup.exe" | head -n 5
fi
grep -q "$a" "$work/dist/RELEASE.txt" || fail "RELEASE.txt does not give the unsigned build's checksum"

# The signed program: it verifies, it is still the checked program, and its signature comes off whole.
signed=$work/dist/setup.exe
osslsigncode verify -CAfile "$work/cert.pem" -in "$signed" >"$work/verify.log" 2>&1 ||
  { cat "$work/verify.log"; fail "the signed release does not verify"; }
bash scripts/check-win32.sh "$signed" >/dev/null || fail "the signed release fails the static checks"
osslsigncode remove-signature -in "$signed" -out "$work/unsigned.exe" >/dev/null 2>&1
cmp -s "$work/unsigned.exe" "$work/release-build/setup.exe" ||
  fail "the signed release less its signature is not the unsigned build"

# The password from the environment signs too; a wrong one signs nothing.
SIGN_CERT=$work/cert.pem SIGN_KEY=$work/key.pem SIGN_PASS=$(cat "$work/pass.txt") \
  bash scripts/sign.sh "$work/b/setup.exe" "$work/env-signed.exe" >/dev/null || fail "signing with SIGN_PASS failed"
if SIGN_CERT=$work/cert.pem SIGN_KEY=$work/key.pem SIGN_PASS=wrong \
  bash scripts/sign.sh "$work/b/setup.exe" "$work/wrong.exe" >/dev/null 2>&1 || [ -e "$work/wrong.exe" ]; then
  fail "a wrong password signed (or left a file)"
fi

# One byte changed after signing (early in the code, the middle, the last byte before the signature)
# fails verification.
size=$(stat -c %s "$work/release-build/setup.exe")
for offset in 4096 $((size / 2)) $((size - 1)); do
  cp "$signed" "$work/tampered.exe"
  byte=$(od -An -tu1 -j "$offset" -N1 "$work/tampered.exe" | tr -d ' ')
  printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of="$work/tampered.exe" bs=1 seek="$offset" conv=notrunc 2>/dev/null
  if osslsigncode verify -CAfile "$work/cert.pem" -in "$work/tampered.exe" >/dev/null 2>&1; then
    fail "a byte changed at offset $offset after signing still verifies"
  fi
done

((failed == 0)) && echo "check-release: reproducible (two folders, one sha256), signed, verified; a changed byte fails verification"
exit "$failed"
