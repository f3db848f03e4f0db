# shellcheck shell=bash
# The benchmarks' arithmetic, shared by scripts/bench.sh and scripts/bench-windows.sh. Source it.

# median: the median of the numbers on standard input, one a line (the mean of the middle two when even).
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# ratio A B: A / B to three places.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# verdict VALUE TARGET: "yes" when VALUE is within TARGET (at most), else "NO".
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print v <= t ? "yes" : "NO" }'; }
