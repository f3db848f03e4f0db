#!/usr/bin/env bash
# Makes a throwaway code-signing certificate for the tests (valid two days, self-signed): DIR/cert.pem,
# DIR/key.pem (encrypted) and DIR/pass.txt (its password, so that no command line carries it).
#   bash scripts/test-certificate.sh DIR
set -euo pipefail
dir=${1:?usage: bash $0 DIR}
mkdir -p "$dir"
(umask 077 && printf 'throwaway-%s' "$RANDOM$RANDOM$RANDOM" >"$dir/pass.txt")
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -subj "/CN=Vantiro Setup test signing" \
  -addext extendedKeyUsage=codeSigning -keyout "$dir/key.pem" -out "$dir/cert.pem" \
  -passout "file:$dir/pass.txt" 2>/dev/null
