#!/usr/bin/env bash
# Fails when ShellCheck warns about a shell script of the project (any finding of warning or error
# severity; notes and style hints are left to the author), naming each. Sourced files are followed (-x),
# so that a library's functions and variables are seen as its users see them.
set -euo pipefail
cd "$(dirname "$0")/.."
# New scripts are checked before they are added, too.
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.sh' | sort -u)
if ! shellcheck -x -S warning -f gcc "${files[@]}"; then
  echo "shellcheck: warnings above (scripts/check-shell.sh)"
  exit 1
fi
echo "shellcheck: ${#files[@]} scripts without warnings"
