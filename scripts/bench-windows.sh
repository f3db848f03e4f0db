#!/usr/bin/env bash
# The Windows build's figures, each against a reference measured in the same run (called by
# scripts/bench.sh, or on its own):
#   size      build-win32/setup.exe, the release artifact (target <= 512 KB).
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
cmake --build "$linux_build" --target map_wait -j"$(nproc)" >/dev/null
map_wait=$linux_build/bench/map_wait

source scripts/demo/session.sh
source scripts/demo/wine_session.sh
work=$bigtmp/bench-windows
rm -rf "$work"
trap 'session_stop; rm -rf "$work"' EXIT
# A bare Xvfb, as for the Linux start-up figure: map_wait sees top-level windows map, no frames around them.
for n in $(seq 150 199); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { export DISPLAY=:$n; break; }
done
mkdir -p "$work"
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
SESSION_PIDS+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
SESSION_USE_DISPLAY=1
session_start "$repo/build-win64" "$work" 127.0.0.80
"$WINESERVER" -p || true # one server for the whole run, as a desktop session has

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
now() { date +%s.%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# ---- size

size_win32=$(stat -c %s build-win32/setup.exe)
size_win64=$(stat -c %s build-win64/setup.exe)

# ---- start-up

run_setup() {
  (cd "$PRODUCT" && exec "$map_wait" --title "License Agreement & Disclaimer" --title Installation -- \
    "$WINE" "$BUILD/setup.exe")
}
run_window() { "$map_wait" --title Vantiro -- "$WINE" "$BUILD/vantiro_window.exe"; }
run_twin() { "$map_wait" --title "Startup Twin" -- "$WINE" "$BUILD/startup_twin.exe"; }
# Under Wine a launch right after another one ended shares the machine with that one's teardown
# (wineserver, X): a pause before each launch keeps the figures about start-up alone.
launch() { sleep 0.5 && "run_$1"; }
least() { sort -g | head -1; }
if wanted startup; then
  echo "start-up: $startup_rounds rounds under Wine on Xvfb $DISPLAY; setup.exe, startup_twin.exe and" \
    "vantiro_window.exe, each round in another order"
  run_setup >/dev/null && run_twin >/dev/null && run_window >/dev/null # loads programs, DLLs, fonts once
  declare -A took
  setup_times=() twin_times=() window_times=() startup_ratios=() twin_ratios=()
  orders=("setup twin window" "window setup twin" "twin window setup")
  for ((r = 1; r <= startup_rounds; ++r)); do
    for who in ${orders[r % 3]}; do took[$who]=$(launch "$who"); done
    setup_times+=("${took[setup]}")
    twin_times+=("${took[twin]}")
    window_times+=("${took[window]}")
    startup_ratios+=("$(ratio "${took[setup]}" "${took[window]}")")
    twin_ratios+=("$(ratio "${took[twin]}" "${took[window]}")")
    printf '  round %d: setup.exe %.3f s, startup_twin.exe %.3f s, vantiro_window.exe %.3f s, ratios %s %s\n' \
      "$r" "${took[setup]}" "${took[twin]}" "${took[window]}" "${startup_ratios[-1]}" "${twin_ratios[-1]}"
  done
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
  payload=$bigtmp/payload-512M.bin
  [[ -f $payload ]] || { head -c 512M /dev/urandom >"$payload.part" && mv "$payload.part" "$payload"; }
  install_dir="$WINROOT/drive_c/Program Files/Vantiro"
  windows_dir=$WINROOT/drive_c/windows
  files=(vantro.exe portslist.txt iplist.txt vnhelp.doc readme.txt uninst1.exe)
  cp "$payload" "$PRODUCT/vantro.exe"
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
  completed() { [[ "$(pixel Installation 168 175)" != "#FFFFFF" ]]; } # Exit's lower edge (completion panel)
  on_sign_up() { [[ "$(pixel Installation 100 165)" != "#FFFFFF" && "$(pixel Installation 168 175)" == "#FFFFFF" ]]; }
  wait_until() { for _ in $(seq 600); do "$@" && return 0; sleep 0.05; done; return 1; }

  moved() { [[ -z "$(ls -A "$PRODUCT")" ]]; } # every source removed: the last copy arrived whole
  run_installer() { # prints "<seconds to the files moved> <seconds to the completion panel> <peak working set KiB>"
    session_run_setup
    window_of "License Agreement & Disclaimer" >/dev/null
    sleep 0.5
    click "License Agreement & Disclaimer" 196 324 # Agree
    window_of Installation >/dev/null
    click Installation 122 163 # Install
    wait_until on_sign_up || { echo "the sign-up panel did not show" >&2; return 1; }
    local begin end done_at hwm
    settle
    begin=$(now)
    xdotool mousemove --window "$(visible_window Installation)" 196 153 click 1 # Skip
    until moved; do sleep 0.01; done
    end=$(now)
    wait_until completed || { echo "the completion panel did not show" >&2; return 1; }
    done_at=$(now)
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$SETUP_PID/status")
    click Installation 87 116
    click Installation 87 137
    click Installation 159 166 # Exit
    session_wait_setup 30 >/dev/null
    [[ -f $install_dir/vantro.exe && ! -e $PRODUCT/vantro.exe ]] || { echo "setup.exe moved nothing" >&2; return 1; }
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
  # median. So each round is two copies by each side, ordered A B B A and B A A B in turn, and
  # compares their sums.
  echo "transfer: $rounds rounds moving a 512 MB product, setup.exe under Wine and cp + sync + rm twice" \
    "each, ordered A B B A and B A A B in turn"
  engine_times=() reference_times=() transfer_ratios=() panel_times=() peak_ws=0
  for ((r = 1; r <= rounds; ++r)); do
    engine=0 reference=0 runs=""
    for who in $( ((r % 2)) && echo "engine reference reference engine" || echo "reference engine engine reference"); do
      if [[ $who == engine ]]; then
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
    printf '  round %d:%s ratio of the sums %s\n' "$r" "$runs" "${transfer_ratios[-1]}"
  done
  transfer_engine=$(printf '%s\n' "${engine_times[@]}" | median)
  transfer_reference=$(printf '%s\n' "${reference_times[@]}" | median)
  transfer_ratio=$(printf '%s\n' "${transfer_ratios[@]}" | median)
  panel_time=$(printf '%s\n' "${panel_times[@]}" | median)
}
wanted transfer && measure_transfer

# ---- the table

verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print v <= t ? "yes" : "NO" }'; }
echo
echo "Windows build, $("$WINE" --version 2>/dev/null || echo Wine); medians of the rounds"
printf '%-40s %12s %14s %8s %12s %5s\n' benchmark measured reference ratio target met
if wanted size; then
  printf '%-40s %9d KB %14s %8s %12s %5s\n' "setup.exe size (i686, release artifact)" $((size_win32 / 1024)) "" \
    "" "<= 512 KB" "$(verdict "$size_win32" 524288)"
  printf '%-40s %9d KB %14s %8s %12s %5s\n' "setup.exe size (x86-64)" $((size_win64 / 1024)) "" "" "" ""
fi
if wanted startup; then
  printf '%-40s %10.3f s %12.3f s %8.3f %12s %5s\n' "start-up under Wine (setup | bare Win32)" \
    "$startup_setup" "$startup_window" "$startup_ratio" "<= 1.2" "$(verdict "$startup_ratio" 1.2)"
  printf '%-40s %10.3f s %12.3f s %8.3f %12s %5s\n' "  best of $startup_rounds" "$best_setup" "$best_window" \
    "$(ratio "$best_setup" "$best_window")" "" ""
  printf '%-40s %10.3f s %12.3f s %8.3f %12s %5s\n' "  setup's shape alone (startup_twin)" \
    "$startup_twin" "$startup_window" "$twin_ratio" "" ""
  printf '%-40s %10.3f s %12.3f s %8.3f %12s %5s\n' "    best of $startup_rounds" "$best_twin" "$best_window" \
    "$(ratio "$best_twin" "$best_window")" "" ""
fi
if wanted transfer; then
  printf '%-40s %10.3f s %12.3f s %8.3f %12s %5s\n' "transfer 512 MB under Wine (| cp+sync+rm)" \
    "$transfer_engine" "$transfer_reference" "$transfer_ratio" "<= 1.10" "$(verdict "$transfer_ratio" 1.10)"
  printf '%-40s %10.3f s %14s %8s %12s %5s\n' "  Skip to the completion panel" "$panel_time" "" "" "" ""
  printf '%-40s %9.1f MB %14s %8s %12s %5s\n' "peak working set, 512 MB transfer" \
    "$(awk -v k="$peak_ws" 'BEGIN { print k / 1024 }')" "" "" "" ""
fi
