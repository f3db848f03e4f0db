#!/usr/bin/env bash
# Makes the release: the i686 setup.exe built from scratch out of the committed tree, checked the way the
# test command checks the i686 build, signed when a certificate is given, into dist/ with its checksum and
# a note of what it is (dist/setup.exe, dist/SHA256SUMS, dist/RELEASE.txt).
#   bash scripts/release.sh --product DIR [--allow-dirty] [--build-dir DIR] [--dist DIR]
# DIR is the folder of the product's files as they ship: setup.exe carries their catalogue (name, size,
# SHA-256 of each) and installs nothing else; RELEASE.txt lists it. No release is made without one.
# The build is reproducible: the same commit gives the same bytes in any folder at any time (the commit's
# time stands for the build's, SOURCE_DATE_EPOCH). Signing: see scripts/sign.sh (SIGN_CERT, SIGN_KEY,
# SIGN_PASS_FILE or SIGN_PASS); without SIGN_CERT the release is unsigned and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
allow_dirty="" build=build-release dist=dist product=""
usage="usage: bash $0 --product DIR [--allow-dirty] [--build-dir DIR] [--dist DIR]"
while (($#)); do
  case $1 in
    --allow-dirty) allow_dirty=1 ;;
    --build-dir) build=$2; shift ;;
    --dist) dist=$2; shift ;;
    --product) product=$2; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done

if [ -z "$product" ] || [ ! -f "$product/vantro.exe" ]; then
  echo "release: no product folder (--product DIR, holding vantro.exe): setup.exe must carry the catalogue of the files it installs, and a release without one is not made" >&2
  echo "$usage" >&2
  exit 2
fi

if [ -n "${SIGN_CERT:-}${SIGN_KEY:-}" ] && { [ -z "${SIGN_CERT:-}" ] || [ -z "${SIGN_KEY:-}" ]; }; then
  echo "release: SIGN_CERT and SIGN_KEY go together (a certificate and its key); one of them is missing" >&2
  exit 2
fi

# What is shipped is what was committed: a change not committed (or a new file, which the build's
# globs would take in) would ship in a program no commit describes.
commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
  if [ -z "$allow_dirty" ]; then
    echo "release: the tree has changes that are not committed (git status); commit them, or pass --allow-dirty" >&2
    git status --short >&2
    exit 1
  fi
  commit="$commit (with changes not committed)"
fi
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)

# From scratch, in a folder of its own (the test command's build-win32 is left alone).
echo "release: building $(cat VERSION) at ${commit:0:12} into $build"
bash scripts/build-release.sh . "$build" "$product"

mkdir -p "$dist"
rm -f "$dist/setup.exe" "$dist/SHA256SUMS" "$dist/RELEASE.txt"
bash scripts/check-win32.sh "$build/setup.exe"
# The catalogue is in the program, byte for byte: a resource is stored as it is.
catalogue=$build/catalogue.txt
if [ ! -s "$catalogue" ] || ! python3 - "$build/setup.exe" "$catalogue" <<'PY'; then
import sys
program, text = (open(p, "rb").read() for p in sys.argv[1:])
sys.exit(0 if text and text in program else 1)
PY
  echo "release: $build/setup.exe does not carry the product's catalogue ($catalogue)" >&2
  exit 1
fi
if (($(stat -c %s "$build/setup.exe") > 512 * 1024)); then
  echo "release: setup.exe is $(stat -c %s "$build/setup.exe") bytes, more than the 512 KB it may take" >&2
  exit 1
fi
unsigned_sum=$(sha256sum "$build/setup.exe" | cut -d' ' -f1)
if [ -n "${SIGN_CERT:-}" ]; then
  bash scripts/sign.sh "$build/setup.exe" "$dist/setup.exe"
  bash scripts/check-win32.sh "$dist/setup.exe"  # the file shipped, signature and all
  signer=$(openssl x509 -in "$SIGN_CERT" -noout -subject 2>/dev/null || openssl x509 -inform DER -in "$SIGN_CERT" -noout -subject)
  if [ -n "${SIGN_TIMESTAMP_URL:-}" ]; then
    stamp="with a time stamp from $SIGN_TIMESTAMP_URL"
  else
    stamp="without a time stamp (no time-stamp server was reachable from the build machine): the signature is valid while the certificate is"
  fi
  signed="Authenticode (SHA-256), ${signer#subject=}, $stamp"
else
  cp "$build/setup.exe" "$dist/setup.exe"
  signed="NOT SIGNED: no code-signing certificate was given (SIGN_CERT). Windows will name no publisher."
fi
(cd "$dist" && sha256sum setup.exe >SHA256SUMS)

# The lowest Windows the manifest declares support for (supportedOS, oldest first in this table).
min_windows=""
for os in e2011457-1546-43c5-a5fe-008deee3d3f0:"Windows Vista" 35138b9a-5d96-4fbd-8e2d-a2440225f93a:"Windows 7" \
  4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38:"Windows 8" 1f676c76-80e1-4239-95bb-83d0f6d0da78:"Windows 8.1" \
  8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a:"Windows 10"; do
  if grep -qi "supportedOS Id=\"{${os%%:*}}\"" src/setup/win32/setup.manifest; then
    min_windows=${os#*:}
    break
  fi
done
subsystem=$(i686-w64-mingw32-objdump -p "$dist/setup.exe" |
  awk '$1 == "MajorSubsystemVersion" {major = $2} $1 == "MinorSubsystemVersion" {minor = $2} END {print major "." minor}')
size=$(stat -c %s "$dist/setup.exe")
package_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo unknown; }
cat >"$dist/RELEASE.txt" <<EOF
Vantiro Setup $(cat VERSION)

File:       setup.exe, $size bytes ($((size / 1024)) KB), PE32 i686 GUI program, imports system DLLs only
SHA-256:    $(cut -d' ' -f1 "$dist/SHA256SUMS")
Signed:     $signed
Commit:     $commit, of $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC')
Windows:    ${min_windows:-(no supportedOS in the manifest)} or later (the manifest's oldest supportedOS; PE subsystem version $subsystem)

Reproducible: a rebuild of this commit (bash scripts/release.sh in a clone, checked out at the commit)
gives a program whose SHA-256 is
            $unsigned_sum
$(if [ -n "${SIGN_CERT:-}" ]; then
  echo "that is the file above less its signature: osslsigncode remove-signature -in setup.exe -out unsigned.exe"
else
  echo "the same as the file above."
fi)

Catalogue:  the product files setup.exe installs, and nothing else (name, size in bytes, SHA-256);
            setup.exe refuses a file of the product folder whose size or digest differs
$(sed 's/^/            /' "$catalogue")

Toolchain:
  $(i686-w64-mingw32-g++-win32 --version | head -n 1), Debian g++-mingw-w64-i686-win32 $(package_version g++-mingw-w64-i686-win32)
  $(i686-w64-mingw32-ld --version | head -n 1), Debian binutils-mingw-w64-i686 $(package_version binutils-mingw-w64-i686)
  MinGW-w64 runtime, Debian mingw-w64-i686-dev $(package_version mingw-w64-i686-dev)
  $(cmake --version | head -n 1)
$([ -z "${SIGN_CERT:-}" ] || echo "  $(osslsigncode -v 2>/dev/null | head -n 1)")
EOF
echo "release: $dist/setup.exe ($size bytes), $(cut -d' ' -f1 "$dist/SHA256SUMS")"
echo "release: ${signed%%:*}"
