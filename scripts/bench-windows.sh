#!/usr/bin/env bash
# The Windows build's figures, each against a reference measured in the same run (called by
# scripts/bench.sh, or on its own):
#   size      build-win32/setup.exe, the release artifact (target <= 400 KB; the release refuses more than
#             512 KB), beside the peer, and where its bytes are (scripts/size-report.sh).
#   peer      every figure below is also measured, in the same rounds, for the peer installer: the same
#             job built with NSIS from bench/nsis/peer.nsi (licence page, shortcut options, folder page,
#             the six files moved, the links, the two registry keys), built here and never shipped.
#             The sides run under one loader: the i686 release build and the x86 peer under the 32-bit
#             loader where this machine runs 32-bit code (scripts/runs-32bit.sh), else the x86-64 build
#             and the amd64 peer under the 64-bit one (the peer's sizes are given for both).
#   start-up  exec to the first window mapped, setup.exe against a bare Win32 window program
#             (vantiro_window.exe), both under Wine on Xvfb in one prefix; STARTUP_ROUNDS (default 3 x
#             ROUNDS), each round in another order, each launch half a second after the last one ended, so that no
#             teardown of the one before runs beside it. Medians and the best of each side; beside
#             them startup_twin.exe, a program of setup.exe's shape (common controls with their
#             manifest, ole32, Windows Sockets, an owner window, the options page's controls) without
#             the installer, which shows what that shape alone costs under Wine.
#   transfer  setup.exe under Wine moving a product whose vantro.exe is 512 MB (from the click on Skip
#             until the product folder is empty: every copy arrived whole and its source went), against
#             cp + sync + rm of the same files on the same disk, twice each per round (see the order
#             below); the time to the completion panel too
#             (shortcuts and registry records included); and the installer's peak working set. Both
#             sides find the source in the page cache and start the same SETTLE seconds (default 5)
#             after the files were put back (see settle below).
#
#   scripts/bench-windows.sh [ROUNDS] [size|startup|transfer ...]
#        ROUNDS default 5; all three figures unless some are named; big files go under $BIGTMP
#        (default <repo>/bigtmp)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
rounds=${1:-5}
shift $(($# > 0))
parts=" ${*:-size startup transfer} "
wanted() { [[ $parts == *" $1 "* ]]; }
startup_rounds=${STARTUP_ROUNDS:-$((3 * rounds))}
bigtmp=${BIGTMP:-$repo/bigtmp}
linux_build=${BUILD_DIR:-$repo/build-rel}

bash scripts/build-windows.sh setup vantiro_window startup_twin >/dev/null
cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$linux_build" --target map_wait control-centre -j"$(nproc)" >/dev/null
map_wait=$linux_build/bench/map_wait
export CONTROL_CENTRE=$linux_build/control-centre  # where the clicks go (the layouts)

source scripts/bench-figures.sh  # median, ratio, verdict, row, print_table
source scripts/demo/session.sh
session_platform wine
work=$bigtmp/bench-windows
rm -rf "$work"
trap 'session_stop; rm -rf "$work" "${bench_product:-}"' EXIT

# The peer installer, both architectures (the licence text is setup.exe's own).
peer_dir=$work/peer
mkdir -p "$peer_dir"
for target in x86-ansi:peer32.exe amd64-unicode:peer64.exe; do
  makensis -V1 -DTARGET="${target%%:*}" -DOUT="$peer_dir/${target#*:}" \
    -DLICENSE="$repo/src/setup/resources/license.txt" bench/nsis/peer.nsi >/dev/null
done
# Never timed under emulation: where i386 code runs through qemu-user, the 32-bit side would measure
# the emulator, many times slower than the program, so the figures keep to the 64-bit loader there.
probe=$(bash scripts/runs-32bit.sh 2>&1) || true
if [[ $probe == *"yes, native"* ]]; then
  bench_arch="i686 release build and x86 peer, 32-bit loader"
  bench_wine=/usr/lib/wine/wine bench_setup=$repo/build-win32/setup.exe peer_exe=$peer_dir/peer32.exe
else
  why="this machine runs no 32-bit code"
  [[ $probe == *"yes, emulated"* ]] && why="32-bit code runs emulated here, and emulation is not what is timed"
  bench_arch="x86-64 build and amd64 peer, 64-bit loader ($why)"
  bench_wine=/usr/lib/wine/wine64 bench_setup=$repo/build-win64/setup.exe peer_exe=$peer_dir/peer64.exe
fi
echo "Windows figures: $bench_arch; ${probe#runs-32bit: }"
# setup.exe installs only the product its catalogue names: the program measured is this build's, made in
# a folder of its own with the catalogue of the bench's product (the demo product, vantro.exe 512 MB).
payload=$bigtmp/payload-512M.bin
[[ -f $payload ]] || { head -c 512M /dev/urandom >"$payload.part" && mv "$payload.part" "$payload"; }
source scripts/demo/product.sh # make_product
bench_product=$bigtmp/bench-windows-product # outside $work: the session makes its own product folder there
make_product "$bench_product" "$payload" "$repo/build-win64/vantiro_window.exe"
bench_build=${bench_setup%/setup.exe}-bench
for arch in i686:build-win32:MinSizeRel x86_64:build-win64:RelWithDebInfo; do
  IFS=: read -r cpu dir build_type <<<"$arch"
  [[ $bench_setup == "$repo/$dir/setup.exe" ]] || continue
  cmake -S . -B "$bench_build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-$cpu.cmake" -DCMAKE_BUILD_TYPE="$build_type" \
    -DSETUP_CATALOGUE="$bench_product" >/dev/null
  cmake --build "$bench_build" -j"$(nproc)" --target setup >/dev/null
done
bench_setup=$bench_build/setup.exe
# A bare Xvfb, as for the Linux start-up figure: map_wait sees top-level windows map, no frames around them.
mkdir -p "$work"
start_xvfb "$work/xvfb.log" || { echo "Xvfb did not come up (see $work/xvfb.log)" >&2; exit 1; }
SESSION_PIDS+=("$XVFB_PID")
export SESSION_USE_DISPLAY=1
session_start "$repo/build-win64" "$work" 127.0.0.80
"$WINESERVER" -p || true # one server for the whole run, as a desktop session has

now() { date +%s.%N; }

# ---- size

size_win32=$(stat -c %s build-win32/setup.exe)
size_win64=$(stat -c %s build-win64/setup.exe)
size_peer32=$(stat -c %s "$peer_dir/peer32.exe")
size_peer64=$(stat -c %s "$peer_dir/peer64.exe")

# ---- start-up

run_setup() {
  (cd "$PRODUCT" && exec "$map_wait" --title "License Agreement & Disclaimer" --title Installation -- \
    "$bench_wine" "$bench_setup")
}
# The peer's first window is its licence page.
run_peer() {
  (cd "$PRODUCT" && exec "$map_wait" --title "Vantiro Peer Setup" --title "Vantiro Peer Setup: License Agreement" -- \
    "$bench_wine" "$peer_exe")
}
run_window() { "$map_wait" --title Vantiro -- "$WINE" "$BUILD/vantiro_window.exe"; }
run_twin() { "$map_wait" --title "Startup Twin" -- "$WINE" "$BUILD/startup_twin.exe"; }
# Under Wine a launch right after another one ended shares the machine with that one's teardown
# (wineserver, X): a pause before each launch keeps the figures about start-up alone.
launch() { sleep 0.5 && "run_$1"; }
least() { sort -g | head -1; }
if wanted startup; then
  echo "start-up: $startup_rounds rounds under Wine on Xvfb $DISPLAY ($bench_arch); setup.exe, the" \
    "NSIS peer, startup_twin.exe and vantiro_window.exe, each round in another order"
  # Loads programs, DLLs, fonts once.
  run_setup >/dev/null && run_peer >/dev/null && run_twin >/dev/null && run_window >/dev/null
  declare -A took
  setup_times=() peer_times=() twin_times=() window_times=() startup_ratios=() twin_ratios=() peer_ratios=()
  orders=("setup peer twin window" "window setup peer twin" "twin window setup peer" "peer twin window setup")
  for ((r = 1; r <= startup_rounds; ++r)); do
    for who in ${orders[r % 4]}; do took[$who]=$(launch "$who"); done
    setup_times+=("${took[setup]}")
    peer_times+=("${took[peer]}")
    twin_times+=("${took[twin]}")
    window_times+=("${took[window]}")
    startup_ratios+=("$(ratio "${took[setup]}" "${took[window]}")")
    twin_ratios+=("$(ratio "${took[twin]}" "${took[window]}")")
    peer_ratios+=("$(ratio "${took[setup]}" "${took[peer]}")")
    printf '  round %d: setup.exe %.3f s, peer %.3f s, startup_twin.exe %.3f s, vantiro_window.exe %.3f s,' \
      "$r" "${took[setup]}" "${took[peer]}" "${took[twin]}" "${took[window]}"
    printf ' ratios to the window %s %s, setup to the peer %s\n' "${startup_ratios[-1]}" "${twin_ratios[-1]}" \
      "${peer_ratios[-1]}"
  done
  startup_peer=$(printf '%s\n' "${peer_times[@]}" | median)
  peer_ratio=$(printf '%s\n' "${peer_ratios[@]}" | median)
  best_peer=$(printf '%s\n' "${peer_times[@]}" | least)
  startup_setup=$(printf '%s\n' "${setup_times[@]}" | median)
  startup_twin=$(printf '%s\n' "${twin_times[@]}" | median)
  startup_window=$(printf '%s\n' "${window_times[@]}" | median)
  startup_ratio=$(printf '%s\n' "${startup_ratios[@]}" | median)
  twin_ratio=$(printf '%s\n' "${twin_ratios[@]}" | median)
  best_setup=$(printf '%s\n' "${setup_times[@]}" | least)
  best_twin=$(printf '%s\n' "${twin_times[@]}" | least)
  best_window=$(printf '%s\n' "${window_times[@]}" | least)
fi

# ---- transfer and working set

# Functions and figures are the script's own globals: the table below prints them.
measure_transfer() {
  install_dir="$WINROOT/drive_c/Program Files/Vantiro"
  windows_dir=$WINROOT/drive_c/windows
  files=(vantro.exe portslist.txt iplist.txt vnhelp.doc readme.txt uninst1.exe)
  rm -f "$PRODUCT"/*
  cp "$bench_product"/* "$PRODUCT"/ # the product whose catalogue the measured setup.exe carries
  sync
  put_back_at=$(now)
  target_of() { [[ $1 == uninst1.exe ]] && echo "$windows_dir/$1" || echo "$install_dir/$1"; }
  put_back() { # the files back in the product folder (a rename), everything flushed
    local f
    for f in "${files[@]}"; do [[ -e $PRODUCT/$f ]] || mv "$(target_of "$f")" "$PRODUCT/$f"; done
    rm -rf "$install_dir"
    sync
    put_back_at=$(now)
  }
  # Both sides start copying the same time after the last put_back. Memory freed by the previous round
  # (the deleted 512 MB copy's page cache) goes back to a virtual machine's host a few seconds later and
  # costs faults to take again: a reference started at once would reuse it while setup.exe, started after
  # its windows were clicked through, would pay for it. Both wait until SETTLE seconds have passed.
  settle=${SETTLE:-5}
  settle() { sleep "$(awk -v t="$put_back_at" -v n="$(now)" -v s="$settle" 'BEGIN { w = t + s - n; print (w > 0 ? w : 0) }')"; }
  # The points page_of_main looks at (session.sh): OK's and Exit's lower edges.
  page_probes
  ok_probe=("${PAGE_PROBES[@]:2:2}") exit_probe=("${PAGE_PROBES[@]:4:2}")
  completed() { [[ "$(pixel Installation "${exit_probe[@]}")" != "#FFFFFF" ]]; } # the completion panel
  on_sign_up() {
    [[ "$(pixel Installation "${ok_probe[@]}")" != "#FFFFFF" && "$(pixel Installation "${exit_probe[@]}")" == "#FFFFFF" ]]
  }
  read -r skip_x skip_y < <(control_point Unit1 BitBtn5)
  wait_until() { for _ in $(seq 600); do "$@" && return 0; sleep 0.05; done; return 1; }

  moved() { [[ -z "$(ls -A "$PRODUCT")" ]]; } # every source removed: the last copy arrived whole
  run_installer() { # prints "<seconds to the files moved> <seconds to the completion panel> <peak working set KiB>"
    wine_env
    (cd "$PRODUCT" && exec "$bench_wine" "$bench_setup") >"$WORK/setup.log" 2>&1 &
    SETUP_PID=$!
    SESSION_PIDS+=("$SETUP_PID")
    window_of "License Agreement & Disclaimer" >/dev/null
    sleep 0.5
    click_control "License Agreement & Disclaimer" Unit4 Button1 # Agree
    window_of Installation >/dev/null
    click_control Installation Unit1 BitBtn3 # Install
    wait_until on_sign_up || { echo "the sign-up panel did not show" >&2; return 1; }
    local begin end done_at hwm
    settle
    begin=$(now)
    xdotool mousemove --window "$(visible_window Installation)" "$skip_x" "$skip_y" click 1 # Skip
    until moved; do sleep 0.01; done
    end=$(now)
    wait_until completed || { echo "the completion panel did not show" >&2; return 1; }
    done_at=$(now)
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$SETUP_PID/status")
    click_control Installation Unit1 CheckBox3 # Run Vantiro Now
    click_control Installation Unit1 CheckBox4 # View Release Notes
    click_control Installation Unit1 Button1   # Exit
    session_wait_setup 30 >/dev/null
    [[ -f $install_dir/vantro.exe && ! -e $PRODUCT/vantro.exe ]] || { echo "setup.exe moved nothing" >&2; return 1; }
    awk -v a="$begin" -v b="$end" -v c="$done_at" -v h="$hwm" 'BEGIN { printf "%.3f %.3f %d\n", b - a, c - a, h }'
  }
  # The peer moves the files from the folder it was started from: it runs there, and is left there.
  peer_page() { xdotool search --onlyvisible --name "^Vantiro Peer Setup: $1\$" 2>/dev/null | head -n 1; }
  on_peer_page() { [[ -n "$(peer_page "$1")" ]]; }
  peer_next() { # clicks the page's default button (I Agree, Next, Install, Close: one place on every page)
    wait_until on_peer_page "$1" || { echo "the peer's page '$1' did not show" >&2; return 1; }
    xdotool mousemove --window "$(peer_page "$1")" 371 223 click 1
  }
  peer_moved() { [[ "$(ls -A "$PRODUCT")" == peer.exe ]]; }
  run_peer_installer() { # prints "<seconds to the files moved> <seconds to its Completed page> <peak working set KiB>"
    cp "$peer_exe" "$PRODUCT/peer.exe"
    wine_env
    (cd "$PRODUCT" && exec "$bench_wine" "$PRODUCT/peer.exe") >"$WORK/peer.log" 2>&1 &
    local pid=$! begin end done_at hwm
    SESSION_PIDS+=("$pid")
    peer_next "License Agreement" && peer_next "Installation Options" || return 1
    wait_until on_peer_page "Installation Folder" || { echo "the peer's folder page did not show" >&2; return 1; }
    settle
    begin=$(now)
    peer_next "Installation Folder" # Install
    until peer_moved; do sleep 0.01; done
    end=$(now)
    wait_until on_peer_page Completed || { echo "the peer did not complete" >&2; return 1; }
    done_at=$(now)
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    peer_next Completed # Close
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    wait "$pid" 2>/dev/null || true
    rm -f "$PRODUCT/peer.exe"
    [[ -f $install_dir/vantro.exe && ! -e $PRODUCT/vantro.exe ]] || { echo "the peer moved nothing" >&2; return 1; }
    awk -v a="$begin" -v b="$end" -v c="$done_at" -v h="$hwm" 'BEGIN { printf "%.3f %.3f %d\n", b - a, c - a, h }'
  }
  run_reference() {
    local begin end
    settle
    begin=$(now)
    mkdir -p "$install_dir"
    cp "$PRODUCT"/vantro.exe "$PRODUCT"/portslist.txt "$PRODUCT"/iplist.txt "$PRODUCT"/vnhelp.doc \
      "$PRODUCT"/readme.txt "$install_dir"/
    cp "$PRODUCT"/uninst1.exe "$windows_dir"/
    sync
    rm "$PRODUCT"/*
    end=$(now)
    awk -v a="$begin" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
  }

  # On this kind of virtual disk a copy that followed a copy by the same side (with plain alternation,
  # the first of each round) took two to three times as long as one that followed the other side's,
  # whichever side it was: with an odd number of rounds the side that went first more often lost the
  # median. So each round is two copies by each side, in an order that reads the same both ways (A B C
  # C B A), each side in the middle every third round, and compares their sums.
  echo "transfer: $rounds rounds moving a 512 MB product ($bench_arch): setup.exe, the NSIS peer and" \
    "cp + sync + rm twice each, ordered A B C C B A with the sides turning"
  engine_times=() reference_times=() transfer_ratios=() panel_times=() peak_ws=0
  peer_transfer_times=() peer_panel_times=() peer_transfer_ratios=() peer_peak_ws=0
  transfer_orders=("engine peer reference reference peer engine" "peer reference engine engine reference peer"
    "reference engine peer peer engine reference")
  for ((r = 1; r <= rounds; ++r)); do
    engine=0 reference=0 peer=0 runs=""
    for who in ${transfer_orders[(r - 1) % 3]}; do
      if [[ $who == peer ]]; then
        read -r took panel hwm < <(run_peer_installer)
        peer_panel_times+=("$panel")
        ((hwm > peer_peak_ws)) && peer_peak_ws=$hwm
        peer_transfer_times+=("$took")
        peer=$(awk -v a="$peer" -v b="$took" 'BEGIN { print a + b }')
        runs="$runs peer $took s,"
      elif [[ $who == engine ]]; then
        read -r took panel hwm < <(run_installer)
        panel_times+=("$panel")
        ((hwm > peak_ws)) && peak_ws=$hwm
        engine_times+=("$took")
        engine=$(awk -v a="$engine" -v b="$took" 'BEGIN { print a + b }')
        runs="$runs setup.exe $took s,"
      else
        took=$(run_reference)
        reference_times+=("$took")
        reference=$(awk -v a="$reference" -v b="$took" 'BEGIN { print a + b }')
        runs="$runs cp $took s,"
      fi
      put_back
    done
    transfer_ratios+=("$(ratio "$engine" "$reference")")
    peer_transfer_ratios+=("$(ratio "$engine" "$peer")")
    printf '  round %d:%s ratios of the sums: to cp %s, to the peer %s\n' "$r" "$runs" "${transfer_ratios[-1]}" \
      "${peer_transfer_ratios[-1]}"
  done
  transfer_peer=$(printf '%s\n' "${peer_transfer_times[@]}" | median)
  peer_transfer_ratio=$(printf '%s\n' "${peer_transfer_ratios[@]}" | median)
  peer_panel_time=$(printf '%s\n' "${peer_panel_times[@]}" | median)
  transfer_engine=$(printf '%s\n' "${engine_times[@]}" | median)
  transfer_reference=$(printf '%s\n' "${reference_times[@]}" | median)
  transfer_ratio=$(printf '%s\n' "${transfer_ratios[@]}" | median)
  panel_time=$(printf '%s\n' "${panel_times[@]}" | median)
}
wanted transfer && measure_transfer

# ---- the table

# Run by bench.sh, the rows join its table; on its own, the script prints them.
own_table=""
if [[ -z ${BENCH_TABLE:-} ]]; then
  export BENCH_TABLE=$work/table.tsv own_table=1
  : >"$BENCH_TABLE"
fi
echo
echo "Windows build, $("$WINE" --version 2>/dev/null || echo Wine): $bench_arch; medians of the rounds"
if wanted size; then
  echo "setup.exe (i686, the release artifact): $size_win32 bytes; where they are:"
  bash scripts/size-report.sh build-win32 | sed 's/^/  /'
  row "Windows: setup.exe size (i686 | NSIS peer x86)" "$(kilobytes "$size_win32")" "$(kilobytes "$size_peer32")" \
    "$(ratio "$size_win32" "$size_peer32")" "<= 400 KB" "$(verdict "$size_win32" $((400 * 1024)))"
  row "  x86-64 build | NSIS peer amd64" "$(kilobytes "$size_win64")" "$(kilobytes "$size_peer64")" \
    "$(ratio "$size_win64" "$size_peer64")" "" ""
fi
if wanted startup; then
  row "Windows: start-up (setup.exe | bare Win32 window)" "$(seconds "$startup_setup")" \
    "$(seconds "$startup_window")" "$startup_ratio" "<= 1.2" "$(verdict "$startup_ratio" 1.2)"
  row "  best of $startup_rounds" "$(seconds "$best_setup")" "$(seconds "$best_window")" \
    "$(ratio "$best_setup" "$best_window")" "" ""
  row "Windows: start-up (setup.exe | NSIS peer)" "$(seconds "$startup_setup")" "$(seconds "$startup_peer")" \
    "$peer_ratio" "<= 1.0" "$(verdict "$peer_ratio" 1.0)"
  row "  best of $startup_rounds" "$(seconds "$best_setup")" "$(seconds "$best_peer")" \
    "$(ratio "$best_setup" "$best_peer")" "" ""
  row "  setup's shape alone (startup_twin | window)" "$(seconds "$startup_twin")" "$(seconds "$startup_window")" \
    "$twin_ratio" "" ""
  row "    best of $startup_rounds" "$(seconds "$best_twin")" "$(seconds "$best_window")" \
    "$(ratio "$best_twin" "$best_window")" "" ""
fi
if wanted transfer; then
  row "Windows: transfer 512 MB (setup.exe | cp+sync+rm)" "$(seconds "$transfer_engine")" \
    "$(seconds "$transfer_reference")" "$transfer_ratio" "<= 1.10" "$(verdict "$transfer_ratio" 1.10)"
  row "Windows: transfer 512 MB (setup.exe | NSIS peer)" "$(seconds "$transfer_engine")" \
    "$(seconds "$transfer_peer")" "$peer_transfer_ratio" "<= 1.0" "$(verdict "$peer_transfer_ratio" 1.0)"
  row "  Skip (peer: Install) to the last page" "$(seconds "$panel_time")" "$(seconds "$peer_panel_time")" \
    "$(ratio "$panel_time" "$peer_panel_time")" "" ""
  ws_ratio=$(ratio "$peak_ws" "$peer_peak_ws")
  row "Windows: peak working set, 512 MB (| NSIS peer)" "$(megabytes "$peak_ws")" "$(megabytes "$peer_peak_ws")" \
    "$ws_ratio" "<= 1.0" "$(verdict "$ws_ratio" 1.0)"
fi
[[ -z $own_table ]] || print_table
