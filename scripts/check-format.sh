#!/usr/bin/env bash
# Fails, naming each file, when a C++ source of the project is not formatted with the house
# .clang-format. `scripts/check-format.sh --fix` formats them in place instead. clang-format runs once
# over all the files (batched by xargs only where the command line would be too long).
set -euo pipefail
cd "$(dirname "$0")/.."
# One version formats the tree: another major version lays out some constructs differently, and the
# check would then fail on files nobody changed.
clang_format=clang-format-14
command -v "$clang_format" >/dev/null || {
  echo "$clang_format not found (scripts/install-deps.sh installs it)"
  exit 1
}
if [ "${1:-}" = "--fix" ]; then
  git ls-files -z '*.cc' '*.h' | xargs -0 -r "$clang_format" -i
  exit 0
fi
count=$(git ls-files '*.cc' '*.h' | wc -l)
# --dry-run names each unformatted file in its "warning: code should be clang-formatted" lines.
status=0
report=$(git ls-files -z '*.cc' '*.h' | xargs -0 -r "$clang_format" --dry-run --Werror 2>&1) || status=$?
mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: \(warning\|error\): .*/\1/p' <<<"$report" | sort -u)
if ((status != 0 && ${#bad[@]} == 0)); then  # clang-format failed without naming a file: say what it said
  echo "$clang_format failed:"
  printf '%s\n' "$report"
  exit 1
fi
if ((${#bad[@]})); then
  echo "not formatted (run scripts/check-format.sh --fix):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "format: $count files formatted"
