# shellcheck shell=bash
# The demo product as shipped: the six files setup moves, made in one place for the demo session and
# the end-to-end roads, the benchmarks and the kill tests. Its release notes carry VERSION.

# shellcheck disable=SC2034  # read by the scripts that source this file
PRODUCT_FILES=(vantro.exe portslist.txt iplist.txt vnhelp.doc readme.txt uninst1.exe)
PRODUCT_VERSION=$(head -n 1 "$(dirname "${BASH_SOURCE[0]}")/../../VERSION")

# make_product DIR MAIN [UNINSTALLER]: the product in DIR (made when missing): the texts, MAIN copied
# as vantro.exe and UNINSTALLER as uninst1.exe, or a shell-script uninstaller without one.
make_product() {
  local dir=$1 main=$2 uninstaller=${3:-}
  mkdir -p "$dir"
  printf 'Vantiro %s release notes\r\n\r\n- Port and address lists\r\n- First release for this platform\r\n' \
    "$PRODUCT_VERSION" >"$dir/readme.txt"
  printf '21 ftp\r\n22 ssh\r\n25 smtp\r\n80 http\r\n443 https\r\n' >"$dir/portslist.txt"
  printf '127.0.0.1\r\n192.168.0.1\r\n' >"$dir/iplist.txt"
  printf 'Vantiro help\r\n\r\nVantiro keeps lists of ports and addresses.\r\n' >"$dir/vnhelp.doc"
  cp "$main" "$dir/vantro.exe"
  if [ -n "$uninstaller" ]; then
    cp "$uninstaller" "$dir/uninst1.exe"
  else
    printf '#!/bin/sh\necho "Vantiro uninstaller (demo): nothing to do"\n' >"$dir/uninst1.exe"
  fi
  chmod +x "$dir/vantro.exe" "$dir/uninst1.exe"
}
