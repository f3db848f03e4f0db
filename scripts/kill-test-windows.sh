#!/usr/bin/env bash
# The kill test's Windows mode (scripts/kill-test.sh --windows): the real install engine of the Windows
# build (install_driver.exe, setup.exe's engine over the Windows services, headless) under Wine, killed
# (SIGKILL of its Wine process) at spread moments of the move. After each kill every shipped file must be
# whole in the product folder or at its target and no target partial; then setup runs again and must
# complete: every file whole at its target, the product folder emptied (its record of moves too), the
# four Start Menu links, and no temporary left. The i686 release build where this machine runs 32-bit
# code natively (scripts/runs-32bit.sh), else its x86-64 twin.
#
#   scripts/kill-test.sh --windows [KILLS] [SIZE_MB]      defaults: 20 kills, a 100 MB vantro.exe
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
kills=${1:-20}
size_mb=${2:-100}
bigtmp=${BIGTMP:-$repo/bigtmp}

# Where i386 code runs only emulated, its many Wine starts would take hours: the x86-64 twin there.
build=build-win64 cpu=x86_64 build_type=RelWithDebInfo
if [[ $(bash scripts/runs-32bit.sh 2>&1) == *"yes, native"* ]]; then
  build=build-win32 cpu=i686 build_type=MinSizeRel
fi
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-$cpu.cmake" -DCMAKE_BUILD_TYPE=$build_type >/dev/null
cmake --build "$build" --target install_driver -j"$(nproc)" >/dev/null
driver=$repo/$build/install_driver.exe
run_wine=(bash "$repo/scripts/wine-run.sh" "$repo/$build")

mkdir -p "$bigtmp"
payload=$bigtmp/payload-${size_mb}M.bin
if [[ ! -f $payload || $(stat -c %s "$payload") -ne $((size_mb * 1024 * 1024)) ]]; then
  echo "making a ${size_mb} MB main program of random bytes (once): $payload"
  head -c "${size_mb}M" /dev/urandom >"$payload.part" && mv "$payload.part" "$payload"
fi

# The build's own prefix, made afresh: drive C is this test's.
"${run_wine[@]}" --fresh
drive_c=$repo/$build/wine-prefix/drive_c
source_dir=$drive_c/Temp/Setup
install_dir="$drive_c/Program Files/Vantiro"
windows_dir=$drive_c/windows
users=$drive_c/users
mkdir -p "$source_dir"
trap 'rm -rf "$source_dir" "$install_dir"; "${run_wine[@]}" --stop' EXIT

source scripts/demo/product.sh  # make_product, PRODUCT_FILES
files=("${PRODUCT_FILES[@]}")
make_product "$source_dir" "$payload"
originals=$bigtmp/kill-test-windows-originals
rm -rf "$originals" && cp -r "$source_dir" "$originals"
declare -A want size
for f in "${files[@]}"; do
  want[$f]=$(sha256sum "$source_dir/$f" | cut -d' ' -f1)
  size[$f]=$(stat -c %s "$source_dir/$f")
done

source scripts/kill-test-checks.sh  # the working folder is the repository
# The product folder still holds a shipped file, or the record of moves: the installation has not finished.
unfinished() {
  local f
  [[ -e $source_dir/setup.moved ]] && return 0
  for f in "${files[@]}"; do [[ -e $source_dir/$f ]] && return 0; done
  return 1
}
temporaries() { find "$install_dir" "$windows_dir" -maxdepth 1 -name '.*.tmp-*' 2>/dev/null | wc -l; }
menu_links() { find "$users" -path '*Start Menu/Programs/Vantiro/*.lnk' 2>/dev/null | wc -l; }
install() { (cd "$source_dir" && exec "${run_wine[@]}" "$driver" </dev/null >/dev/null 2>&1); }

# Back to a product folder with the six files and nothing installed.
restore() {
  local f
  for f in "${files[@]}"; do
    rm -f "$(target_of "$f")"
    cp "$originals/$f" "$source_dir/$f"
  done
  rm -f "$source_dir/setup.moved" "$install_dir"/.*.tmp-* "$windows_dir"/.*.tmp-*
  find "$users" -name 'Vantiro' -path '*Start Menu*' -exec rm -rf {} + 2>/dev/null || true
}

# Uninterrupted runs first: they must complete, and the shortest sets the range of the kill moments.
full=
for ((round = 0; round < 2; ++round)); do
  start=$(date +%s.%N)
  install || { echo "FAIL: the uninterrupted install did not complete"; exit 1; }
  took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
  for f in "${files[@]}"; do
    whole "$f" "$(target_of "$f")" || { echo "FAIL: the uninterrupted install left $f broken"; exit 1; }
  done
  restore
  full=$(awk -v a="${full:-$took}" -v b="$took" 'BEGIN { printf "%.3f", a < b ? a : b }')
done
echo "uninterrupted install under Wine: ${full}s; killing $kills times at spread moments within it"

violations=0 checked=0 reruns=0 completed=0 finished=0 leftovers=0
began=$(date +%s)
for ((k = 1; k <= kills; ++k)); do
  # Moments spread evenly over the run (Wine's start-up included), each jittered within its slot.
  delay=$(awk -v seed="$RANDOM$RANDOM" -v full="$full" -v k="$k" -v n="$kills" \
    'BEGIN { srand(seed); printf "%.4f", full * 1.05 * (k - 1 + rand()) / n }')
  # The subshell becomes Wine's loader, and the loader the Windows process: $! is the installer.
  (cd "$source_dir" && exec "${run_wine[@]}" "$driver" </dev/null >/dev/null 2>&1) &
  pid=$!
  sleep "$delay"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  check_after_kill "$k" "$delay"

  # Running setup again completes the installation, wherever the kill came. A run the kill came too
  # late for (every file moved, the record of moves gone: it had finished) is checked as it stands; a
  # rerun would rightly find no main program to install.
  rerun_ok=1 was_unfinished=0
  if unfinished; then
    was_unfinished=1 reruns=$((reruns + 1))
    install || { echo "VIOLATION kill $k (${delay}s): running setup again did not complete"; rerun_ok=0; }
  else
    finished=$((finished + 1))
  fi
  for f in "${files[@]}"; do
    checked=$((checked + 1))
    if ! whole "$f" "$(target_of "$f")" || [[ -e $source_dir/$f ]]; then
      echo "VIOLATION kill $k (${delay}s): after running setup again $f is not installed whole"; rerun_ok=0
    fi
  done
  [[ -e $source_dir/setup.moved ]] && { echo "VIOLATION kill $k: the record of moves outlived the run"; rerun_ok=0; }
  (($(menu_links) == 4)) || { echo "VIOLATION kill $k: $(menu_links) Start Menu links, not 4"; rerun_ok=0; }
  temps=$(temporaries)
  leftovers=$((leftovers + temps))
  ((temps == 0)) || { echo "VIOLATION kill $k: $temps temporaries left after running setup again"; rerun_ok=0; }
  if ((rerun_ok == 0)); then violations=$((violations + 1)); elif ((was_unfinished)); then completed=$((completed + 1)); fi
  restore
done
elapsed=$(($(date +%s) - began))

echo
echo "kill test, Windows ($build/install_driver.exe under Wine): ${size_mb} MB vantro.exe, uninterrupted install ${full}s"
printf '  kills                %d (%d of them after the run had finished)\n' "$kills" "$finished"
printf '  files checked        %d\n' "$checked"
printf '  violations           %d\n' "$violations"
printf '  reruns completed     %d of %d\n' "$completed" "$reruns"
printf '  temporaries left     %d (after the reruns)\n' "$leftovers"
printf '  time                 %d s\n' "$elapsed"
((violations == 0))
