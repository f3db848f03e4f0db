#!/usr/bin/env bash
# Builds the release program (i686 setup.exe, built for size) from scratch: the sources of SRC_DIR into
# BUILD_DIR, which is emptied first, carrying the catalogue of the product in PRODUCT_DIR. The bytes
# depend on the sources, the product and SOURCE_DATE_EPOCH only (the version resource's date), not on
# any folder's name or the time of the build.
#   SOURCE_DATE_EPOCH=... bash scripts/build-release.sh SRC_DIR BUILD_DIR PRODUCT_DIR
set -euo pipefail
if (($# != 3)); then
  echo "usage: SOURCE_DATE_EPOCH=... bash $0 SRC_DIR BUILD_DIR PRODUCT_DIR" >&2
  exit 2
fi
: "${SOURCE_DATE_EPOCH:?set it to the time of the commit built: git log -1 --format=%ct}"
export SOURCE_DATE_EPOCH
src=$(cd "$1" && pwd)
product=$(cd "$3" && pwd)
rm -rf "$2"
mkdir -p "$2"
build=$(cd "$2" && pwd)
cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DSETUP_CATALOGUE="$product" >/dev/null
cmake --build "$build" -j"$(nproc)" --target setup >/dev/null
