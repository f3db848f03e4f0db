#!/usr/bin/env bash
# Runs a Windows test program under Wine in a Japanese locale, where Wine's ANSI code page is 932 (a
# double-byte one):  tests/win32/wine-ja.sh BUILD_DIR PROGRAM [ARGS...]
# Wine takes its code page from the C library's locale, so the locale must exist: it is compiled once
# into BUILD_DIR/locale from Debian's locale data (LOCPATH), and nothing of the system changes. The
# program then runs as every Windows test does, through scripts/wine-run.sh in the build's prefix.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
locales=$build/locale
if [[ ! -e $locales/ja_JP.UTF-8/LC_CTYPE ]]; then
  exec 8>"$build/locale.lock"
  flock 8
  if [[ ! -e $locales/ja_JP.UTF-8/LC_CTYPE ]]; then
    mkdir -p "$locales"
    localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8.tmp" && mv "$locales/ja_JP.UTF-8.tmp" "$locales/ja_JP.UTF-8"
  fi
  exec 8>&-
fi
exec env LOCPATH="$locales" LC_ALL=ja_JP.UTF-8 bash "$here/../../scripts/wine-run.sh" "$build" "$@"
