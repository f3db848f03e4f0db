#!/usr/bin/env bash
# Cross-builds for Windows with MinGW-w64: build-win32/ (i686, the release architecture) and
# build-win64/ (x86-64, the build the tests run under Wine), then checks both builds' programs statically.
#   scripts/build-windows.sh [TARGETS...]     (default: everything)
set -euo pipefail
cd "$(dirname "$0")/.."
# The commit's time stands for the build's (the version resource's date), as in the release: the i686
# build then has the release's bytes, which scripts/check-release.sh shows.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
targets=()
for t in "$@"; do targets+=(--target "$t"); done
# The i686 build is the release artifact: built for size (a budget of 400 KB; the release refuses more
# than 512 KB).
for arch in i686:build-win32:MinSizeRel x86_64:build-win64:RelWithDebInfo; do
  IFS=: read -r cpu dir build_type <<<"$arch"
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-$cpu.cmake" \
    -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
  cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
done
bash scripts/check-win32.sh build-win32
bash scripts/check-win32.sh build-win64
