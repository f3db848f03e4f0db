#!/usr/bin/env bash
# Kill test: installs a product with a large main program through the real install engine (headless)
# and SIGKILLs the installer at random moments of the transfer. After each kill every shipped file must
# be whole (sha256) in the source folder or in its target (or both), no file under a product name may be
# partial, and both hives and any shortcut files must still parse. Then setup runs again and must
# complete: every file whole in its target, the product folder emptied, no temporary left. Then the files are put back and the next round starts from
# the same source.
#
#   scripts/kill-test.sh [KILLS] [SIZE_MB]      defaults: 100 kills, a 300 MB vantro.exe
#   scripts/kill-test.sh --windows [KILLS] [SIZE_MB]   the Windows program under Wine
#                                                       (scripts/kill-test-windows.sh)
#
# Big files go under $BIGTMP (default <repo>/bigtmp); the build goes to build-rel.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ${1:-} == --windows ]]; then
  shift
  exec bash scripts/kill-test-windows.sh "$@"
fi
repo=$PWD
kills=${1:-100}
size_mb=${2:-300}
build=${BUILD_DIR:-$repo/build-rel}
bigtmp=${BIGTMP:-$repo/bigtmp}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target install_driver root_check -j"$(nproc)" >/dev/null
driver=$build/bench/install_driver
checker=$build/bench/root_check

mkdir -p "$bigtmp"
payload=$bigtmp/payload-${size_mb}M.bin
if [[ ! -f $payload || $(stat -c %s "$payload") -ne $((size_mb * 1024 * 1024)) ]]; then
  echo "making a ${size_mb} MB main program of random bytes (once): $payload"
  head -c "${size_mb}M" /dev/urandom >"$payload.part" && mv "$payload.part" "$payload"
fi

work=$bigtmp/kill-test
rm -rf "$work"
export WINROOT=$work/root
source_dir=$WINROOT/drive_c/Temp/Setup
install_dir="$WINROOT/drive_c/Program Files/Vantiro"
windows_dir=$WINROOT/drive_c/windows
mkdir -p "$source_dir"
trap 'rm -rf "$work"' EXIT

source scripts/demo/product.sh  # make_product, PRODUCT_FILES
files=("${PRODUCT_FILES[@]}")
make_product "$source_dir" "$payload"
originals=$work/originals
cp -r "$source_dir" "$originals"
declare -A want size
for f in "${files[@]}"; do
  want[$f]=$(sha256sum "$source_dir/$f" | cut -d' ' -f1)
  size[$f]=$(stat -c %s "$source_dir/$f")
done

source scripts/kill-test-checks.sh  # the working folder is the repository

# Puts every shipped file back in the source folder (from the originals after a violation) and clears
# the targets, leftovers and shortcuts.
restore() {
  local f target
  for f in "${files[@]}"; do
    target=$(target_of "$f")
    if [[ -e $source_dir/$f ]]; then rm -f "$target"; else mv "$target" "$source_dir/$f"; fi
    if [[ ${1:-} == damaged ]]; then cp "$originals/$f" "$source_dir/$f"; fi
  done
  rm -f "$source_dir/setup.moved" "$install_dir"/.*.tmp-* "$windows_dir"/.*.tmp-*
  rm -rf "$WINROOT/drive_c/users"/*/Desktop/*.lnk "$WINROOT/drive_c/users"/*/"Start Menu"/Programs/Vantiro
}


# Uninterrupted runs first: they must succeed, and the shortest sets the range of the kill moments (the
# first may be slowed by the source still being written back).
sync
full=
for ((round = 0; round < 3; ++round)); do
  start=$(date +%s.%N)
  (cd "$source_dir" && exec "$driver")
  took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
  for f in "${files[@]}"; do
    whole "$f" "$(target_of "$f")" || { echo "FAIL: the uninterrupted install left $f broken"; exit 1; }
  done
  restore
  full=$(awk -v a="${full:-$took}" -v b="$took" 'BEGIN { printf "%.3f", a < b ? a : b }')
done
echo "uninterrupted install: ${full}s; killing $kills times at random moments within it"

violations=0
checked=0
reruns=0
leftovers=0
rerun_leftovers=0
completed=0
declare -A phase=([before]=0 [copying]=0 [moving]=0 [done]=0)
began=$(date +%s)
for ((k = 1; k <= kills; ++k)); do
  # Every fourth kill aims at the end of the run, where the sources are deleted and the links made.
  delay=$(awk -v seed="$RANDOM$RANDOM" -v full="$full" -v tail=$((k % 4 == 0)) \
    'BEGIN { srand(seed); printf "%.4f", tail ? full * (0.85 + 0.2 * rand()) : full * rand() }')
  # The subshell becomes the driver through exec, so $! is the installer's own pid.
  (cd "$source_dir" && exec "$driver") &
  pid=$!
  sleep "$delay"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  # Where the transfer stood when the kill came.
  temps=$(find "$install_dir" "$windows_dir" -maxdepth 1 -name '.*.tmp-*' 2>/dev/null | wc -l)
  leftovers=$((leftovers + temps))
  gone=0
  for f in "${files[@]}"; do [[ -e $source_dir/$f ]] || gone=$((gone + 1)); done
  if ((temps > 0)); then phase[copying]=$((phase[copying] + 1))
  elif ((gone == ${#files[@]})); then phase[done]=$((phase[done] + 1))
  elif ((gone > 0)) || [[ -e $install_dir/vantro.exe ]]; then phase[moving]=$((phase[moving] + 1))
  else phase[before]=$((phase[before] + 1))
  fi

  check_after_kill "$k" "$delay"
  # A temporary copy never takes a product file's name: the product folder holds only shipped names
  # and hidden temporaries.
  while IFS= read -r name; do
    case $name in
      vantro.exe | portslist.txt | iplist.txt | vnhelp.doc | readme.txt | .*.tmp-*) ;;
      *) echo "VIOLATION kill $k: unexpected file $name in the installation folder"; violations=$((violations + 1)) ;;
    esac
  done < <(ls -A "$install_dir" 2>/dev/null)
  mapfile -t links < <(find "$WINROOT/drive_c/users" -name '*.lnk' 2>/dev/null)
  if ! report=$("$checker" "$WINROOT/system.reg" "$WINROOT/user.reg" "${links[@]}"); then
    echo "VIOLATION kill $k: $report"; violations=$((violations + 1))
  fi
  # Running setup again finishes the job wherever the kill came: every file whole in its target, the
  # product folder emptied (its record of the moves too), no temporary left.
  # A run the kill came too late for (every file moved, the record of moves gone) had finished: a rerun
  # would rightly find no main program to install.
  rerun_ok=1
  unfinished=0
  [[ -e $source_dir/setup.moved ]] && unfinished=1
  for f in "${files[@]}"; do [[ -e $source_dir/$f ]] && unfinished=1; done
  if ((unfinished)); then
    reruns=$((reruns + 1))
    if ! (cd "$source_dir" && exec "$driver" 2>/dev/null); then
      echo "VIOLATION kill $k: running setup again did not complete"; rerun_ok=0
    fi
  fi
  for f in "${files[@]}"; do
    checked=$((checked + 1))
    if ! whole "$f" "$(target_of "$f")" || [[ -e $source_dir/$f ]]; then
      echo "VIOLATION kill $k: after running setup again $f is not installed whole"; rerun_ok=0
    fi
  done
  [[ -e $source_dir/setup.moved ]] && { echo "VIOLATION kill $k: the record of moves outlived the run"; rerun_ok=0; }
  temps=$(find "$install_dir" "$windows_dir" -maxdepth 1 -name '.*.tmp-*' 2>/dev/null | wc -l)
  rerun_leftovers=$((rerun_leftovers + temps))
  ((temps == 0)) || { echo "VIOLATION kill $k: $temps temporaries left after running setup again"; rerun_ok=0; }
  if ((rerun_ok == 0)); then violations=$((violations + 1)); elif ((unfinished)); then completed=$((completed + 1)); fi
  if ((violations > 0)); then restore damaged; else restore; fi
done
elapsed=$(($(date +%s) - began))

echo
echo "kill test: ${size_mb} MB vantro.exe, uninterrupted install ${full}s"
printf '  kills                %d (before the transfer %d, copying %d, moving %d, after it %d)\n' \
  "$kills" "${phase[before]}" "${phase[copying]}" "${phase[moving]}" "${phase[done]}"
printf '  files checked        %d\n' "$checked"
printf '  reruns completed     %d of %d (every file then whole in its target)\n' "$completed" "$reruns"
printf '  temporaries after kills %d (hidden .NAME.tmp-* files of interrupted copies)\n' "$leftovers"
printf '  temporaries left     %d (after the reruns)\n' "$rerun_leftovers"
printf '  violations           %d\n' "$violations"
printf '  time                 %d s\n' "$elapsed"
((violations == 0))
