#!/usr/bin/env bash
# Signs a Windows program (Authenticode, SHA-256) with the certificate and key the environment names,
# then verifies the signed file. The password is read from a file or the environment, never taken from
# a command line (where any user's ps would show it).
#   SIGN_CERT=cert.pem SIGN_KEY=key.pem [SIGN_PASS_FILE=file | SIGN_PASS=...] [SIGN_CA=ca.pem]
#   [SIGN_TIMESTAMP_URL=http://...] bash scripts/sign.sh IN.exe OUT.exe
# SIGN_CA is what verification trusts (default: the certificate itself, for a self-made one). Without
# SIGN_TIMESTAMP_URL the signature has no time stamp: it is valid while the certificate is.
set -euo pipefail
if (($# != 2)); then
  echo "usage: SIGN_CERT=... SIGN_KEY=... bash $0 IN.exe OUT.exe" >&2
  exit 2
fi
in=$1 out=$2
: "${SIGN_CERT:?names the code-signing certificate (PEM or DER)}"
: "${SIGN_KEY:?names the private key of the certificate}"
[ "$in" != "$out" ] || { echo "sign: IN and OUT must differ" >&2; exit 2; }

args=(sign -certs "$SIGN_CERT" -key "$SIGN_KEY" -h sha256 -n "Vantiro Setup")
pass_input=/dev/null
if [ -n "${SIGN_PASS_FILE:-}" ]; then
  args+=(-readpass "$SIGN_PASS_FILE")
elif [ -n "${SIGN_PASS+set}" ]; then
  args+=(-readpass -)  # from standard input, fed below
  pass_input=/dev/stdin
fi
[ -z "${SIGN_TIMESTAMP_URL:-}" ] || args+=(-ts "$SIGN_TIMESTAMP_URL")

rm -f "$out"
# Without a terminal (setsid): a wrong password fails at once rather than asking for another one.
sign_log=$(if [ "$pass_input" = /dev/stdin ]; then
  printf '%s' "$SIGN_PASS" | setsid -w osslsigncode "${args[@]}" -in "$in" -out "$out" 2>&1
else
  setsid -w osslsigncode "${args[@]}" -in "$in" -out "$out" </dev/null 2>&1
fi) || {
  echo "sign: osslsigncode could not sign $in:" >&2
  grep -v '^[0-9A-F]*:error:' <<<"$sign_log" | grep -v '^Enter PEM pass phrase' >&2
  rm -f "$out"
  exit 1
}
verify_log=$(osslsigncode verify -CAfile "${SIGN_CA:-$SIGN_CERT}" -in "$out" 2>&1) || {
  echo "sign: the signed file does not verify:" >&2
  echo "$verify_log" >&2
  rm -f "$out"
  exit 1
}
echo "sign: $out signed and verified ($(sed -n 's/^[[:space:]]*Subject: //p' <<<"$verify_log" | head -n 1))"
