# shellcheck shell=bash
# The benchmarks' arithmetic and their one table, shared by scripts/bench.sh and scripts/bench-windows.sh.
# Source it.

# median: the median of the numbers on standard input, one a line (the mean of the middle two when even).
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# ratio A B: A / B to three places.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# verdict VALUE TARGET: "yes" when VALUE is within TARGET (at most), else "NO".
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print v <= t ? "yes" : "NO" }'; }
seconds() { printf '%.3f s' "$1"; }
megabytes() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; } # from KiB
kilobytes() { awk -v b="$1" 'BEGIN { printf "%.0f KB", b / 1024 }'; } # from bytes

# The table's rows go to the file BENCH_TABLE, one a line, fields split by tabs: bench.sh makes it and
# the Windows figures, run by it, add theirs, so that one table shows every figure of one run.
# row NAME MEASURED REFERENCE RATIO TARGET MET: adds a row (empty fields for what a row lacks).
row() {
  : "${BENCH_TABLE:?row needs BENCH_TABLE, the file of the rows}"
  local IFS=$'\t'
  echo "$*" >>"$BENCH_TABLE"
}
# print_table: the rows added so far, as a table; a row named with a leading space is a detail of the
# one above it.
print_table() {
  awk -F '\t' 'BEGIN { f = "%-50s %14s %16s %8s %10s %4s\n"; printf f, "benchmark", "measured", "reference", "ratio", "target", "met" }
    { printf f, $1, $2, $3, $4, $5, $6 }' "$BENCH_TABLE"
}
