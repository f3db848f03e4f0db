#!/usr/bin/env bash
# The demo product in a folder of its own, as the build makes it for the catalogue it writes into the
# installer (the same files the demo and the end-to-end roads install: product.sh).
#   bash scripts/demo/make-product.sh DIR MAIN [UNINSTALLER]
set -euo pipefail
source "$(dirname "$0")/product.sh"
rm -rf "$1"
make_product "$@"
