#!/usr/bin/env bash
# Benchmarks, each against a reference measured in the same run, printed as one table:
#   transfer  the install engine (headless, the whole installer) moving a product whose vantro.exe is
#             512 MB, against cp + sync + rm of the same files on the same disk; rounds alternate.
#   memory    the engine's peak resident set moving 512 MB and 2 GB.
#   start-up  exec to the first window mapped under Xvfb: build/setup against a bare FLTK window
#             program (vantiro_window); rounds alternate.
#   Windows   then the Windows build's figures (scripts/bench-windows.sh: size, start-up, transfer,
#             working set, each beside its reference), whose rows join the same table.
#
#   scripts/bench.sh [ROUNDS]      default 5; big files go under $BIGTMP (default <repo>/bigtmp)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
rounds=${1:-5}
load_at_start=$(cut -d' ' -f1-3 /proc/loadavg) # timing figures are only as good as the machine was idle
build=${BUILD_DIR:-$repo/build-rel}
bigtmp=${BIGTMP:-$repo/bigtmp}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target install_driver measure map_wait setup vantiro_window -j"$(nproc)" >/dev/null
driver=$build/bench/install_driver
measure=$build/bench/measure

work=$bigtmp/bench
rm -rf "$work"
mkdir -p "$work"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

source scripts/bench-figures.sh  # median, ratio, verdict, row, print_table
source scripts/demo/product.sh    # make_product, PRODUCT_FILES
payload() {  # payload SIZE: a file of random bytes, made once and kept
  local file=$bigtmp/payload-$1.bin
  [[ -f $file ]] || { head -c "$1" /dev/urandom >"$file.part" && mv "$file.part" "$file"; }
  echo "$file"
}

# ---- transfer and memory

export WINROOT=$work/root
source_dir=$WINROOT/drive_c/Temp/Setup
install_dir="$WINROOT/drive_c/Program Files/Vantiro"
windows_dir=$WINROOT/drive_c/windows
files=("${PRODUCT_FILES[@]}")

# The engine checks every file against the product's catalogue as a release does (SHA-256 of the bytes
# the copy reads), so the figures are those of the checked move.
catalogue=$work/catalogue.txt
fresh_product() {  # fresh_product PAYLOAD: the demo product with PAYLOAD as its main program
  rm -rf "$source_dir"
  make_product "$source_dir" "$1"
  cmake -DPRODUCT="$source_dir" -DOUT="$catalogue" -P scripts/catalogue.cmake
  sync  # the copy's write-back must not run during a measured transfer
}
target_of() { [[ $1 == uninst1.exe ]] && echo "$windows_dir/$1" || echo "$install_dir/$1"; }
# Moves the installed files back to the source (a rename: the data stays where it is, cached alike for
# both contenders) and flushes everything, so each round starts from the same state.
put_back() {
  local f
  for f in "${files[@]}"; do
    [[ -e $source_dir/$f ]] || mv "$(target_of "$f")" "$source_dir/$f"
  done
  rm -rf "$install_dir" "$WINROOT/drive_c/users"/*/Desktop/*.lnk "$WINROOT/drive_c/users"/*/"Start Menu"/Programs/Vantiro
  sync
}
run_engine() { (cd "$source_dir" && exec "$measure" "$driver" --catalogue "$catalogue"); }
run_reference() {
  "$measure" sh -c 'mkdir -p "$2" && cp "$1"/vantro.exe "$1"/portslist.txt "$1"/iplist.txt "$1"/vnhelp.doc \
    "$1"/readme.txt "$2"/ && cp "$1"/uninst1.exe "$3"/ && sync && rm "$1"/*' \
    sh "$source_dir" "$install_dir" "$windows_dir"
}

# transfer SIZE ROUNDS: engine and reference alternating on a product whose vantro.exe is SIZE; sets
# the medians (engine, reference, ratio) and the engine's largest peak RSS (KiB).
transfer() {
  echo "transfer: $2 rounds moving a $1 product, engine and cp + sync + rm alternating"
  fresh_product "$(payload "$1")"
  (cd "$source_dir" && "$driver" --catalogue "$catalogue") && put_back  # seeds the root, warms the caches
  local engine_times=() reference_times=() ratios=() r who seconds rss status engine reference
  peak_rss=0
  for ((r = 1; r <= $2; ++r)); do
    for who in $( ((r % 2)) && echo "engine reference" || echo "reference engine"); do
      read -r seconds rss status < <(if [[ $who == engine ]]; then run_engine; else run_reference; fi)
      ((status == 0)) || { echo "the $who run failed (exit $status)"; exit 1; }
      [[ -f $install_dir/vantro.exe && ! -e $source_dir/vantro.exe ]] || { echo "the $who run moved nothing"; exit 1; }
      put_back
      if [[ $who == engine ]]; then
        engine=$seconds
        ((rss > peak_rss)) && peak_rss=$rss
      else
        reference=$seconds
      fi
    done
    engine_times+=("$engine")
    reference_times+=("$reference")
    ratios+=("$(ratio "$engine" "$reference")")
    printf '  round %d: engine %.3f s, cp + sync + rm %.3f s, ratio %s\n' "$r" "$engine" "$reference" "${ratios[-1]}"
  done
  median_engine=$(printf '%s\n' "${engine_times[@]}" | median)
  median_reference=$(printf '%s\n' "${reference_times[@]}" | median)
  median_ratio=$(printf '%s\n' "${ratios[@]}" | median)
  rm -rf "$source_dir"
}

transfer 512M "$rounds"
transfer_engine=$median_engine transfer_reference=$median_reference transfer_ratio=$median_ratio rss_512=$peak_rss
# The 2 GB product is for the memory figure; three rounds give its time against the reference too.
transfer 2G 3
big_engine=$median_engine big_reference=$median_reference big_ratio=$median_ratio rss_2g=$peak_rss

# ---- start-up

source tests/support/xvfb.sh
start_xvfb "$work/xvfb.log" || { echo "Xvfb did not come up (see $work/xvfb.log)"; exit 1; }
pids+=("$XVFB_PID")

start_root=$work/startup-root
mkdir -p "$start_root/drive_c/Temp/Setup"
cp "$build/vantiro_window" "$start_root/drive_c/Temp/Setup/vantro.exe"
run_setup() {
  (cd "$start_root/drive_c/Temp/Setup" && WINROOT=$start_root exec "$build/bench/map_wait" \
    --title Installation --title "License Agreement & Disclaimer" -- "$build/setup")
}
run_window() { "$build/bench/map_wait" --title Vantiro -- "$build/vantiro_window"; }
echo "start-up: $rounds rounds under Xvfb $DISPLAY, setup and vantiro_window alternating"
run_setup >/dev/null && run_window >/dev/null  # seeds the root, loads the libraries and fonts once
setup_times=() window_times=() startup_ratios=()
for ((r = 1; r <= rounds; ++r)); do
  if ((r % 2)); then s=$(run_setup); w=$(run_window); else w=$(run_window); s=$(run_setup); fi
  setup_times+=("$s")
  window_times+=("$w")
  startup_ratios+=("$(ratio "$s" "$w")")
  printf '  round %d: setup %.3f s, vantiro_window %.3f s, ratio %s\n' "$r" "$s" "$w" "${startup_ratios[-1]}"
done
startup_setup=$(printf '%s\n' "${setup_times[@]}" | median)
startup_window=$(printf '%s\n' "${window_times[@]}" | median)
startup_ratio=$(printf '%s\n' "${startup_ratios[@]}" | median)

# ---- the table

disk_dev=$(findmnt -n -o SOURCE -T "$bigtmp")
disk_fs=$(findmnt -n -o FSTYPE -T "$bigtmp")
disk_dev_name=$(basename "$disk_dev")
disk_size=$(lsblk -n -d -o SIZE "$disk_dev" 2>/dev/null | tr -d ' ')
rotational=$(cat "/sys/block/$disk_dev_name/queue/rotational" 2>/dev/null || echo "?")
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)

export BENCH_TABLE=$work/table.tsv
: >"$BENCH_TABLE"
row "Linux: transfer 512 MB (engine | cp+sync+rm)" "$(seconds "$transfer_engine")" \
  "$(seconds "$transfer_reference")" "$transfer_ratio" "<= 1.10" "$(verdict "$transfer_ratio" 1.10)"
row "Linux: transfer 2 GB, 3 rounds (same)" "$(seconds "$big_engine")" "$(seconds "$big_reference")" "$big_ratio" \
  "<= 1.10" "$(verdict "$big_ratio" 1.10)"
row "Linux: peak RSS, 512 MB transfer" "$(megabytes "$rss_512")" "" "" "<= 16 MB" "$(verdict "$rss_512" 16384)"
same=$(awk -v a="$rss_512" -v b="$rss_2g" 'BEGIN { d = a > b ? a - b : b - a; print d <= 1024 && b <= 16384 ? "yes" : "NO" }')
row "Linux: peak RSS, 2 GB transfer" "$(megabytes "$rss_2g")" "" "" "same" "$same"
row "Linux: start-up to the window (setup | FLTK)" "$(seconds "$startup_setup")" "$(seconds "$startup_window")" \
  "$startup_ratio" "<= 1.5" "$(verdict "$startup_ratio" 1.5)"

# The Windows build's figures, under Wine (SKIP_WINDOWS=1 leaves them out), add their rows to the table.
if [[ -z ${SKIP_WINDOWS:-} ]]; then
  echo
  bash scripts/bench-windows.sh "$rounds" || echo "the Windows figures failed (exit $?): their rows are missing"
fi

echo
echo "machine: $(nproc) CPUs, ${cpu:-unknown CPU}; disk $disk_dev ($disk_fs, ${disk_size:-?}, rotational=$rotational);" \
  "load average $load_at_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
echo "command: scripts/bench.sh $rounds   (medians of the rounds, each figure against its reference in the same rounds)"
print_table
