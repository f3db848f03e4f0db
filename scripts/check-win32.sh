#!/usr/bin/env bash
# Checks the i686 build's programs without running them (this machine runs no 32-bit code): each is a
# PE32 image for Intel 80386 that imports only DLLs every Windows has, none of ours or of the compiler's.
#   scripts/check-win32.sh [BUILD_DIR]        default build-win32
set -euo pipefail
dir=${1:-build-win32}
system_dlls='^(kernel32|user32|gdi32|advapi32|ole32|oleaut32|shell32|comctl32|comdlg32|ws2_32|msvcrt|ntdll|uuid|shlwapi|version|winmm|imm32|rpcrt4|bcrypt|crypt32|secur32|api-ms-win-[a-z0-9-]+)\.dll$'
mapfile -t programs < <(find "$dir" -name '*.exe' -not -path '*/CMakeFiles/*' -not -path '*/wine-prefix/*' | sort)
if ((${#programs[@]} == 0)); then
  echo "check-win32: no programs in $dir"
  exit 1
fi
bad=0
for exe in "${programs[@]}"; do
  kind=$(file -b "$exe")
  if [[ $kind != *"PE32 executable"*"Intel 80386"* ]]; then
    echo "check-win32: $exe is not a PE32 Intel 80386 image: $kind"
    bad=1
  fi
  while read -r dll; do
    if ! [[ ${dll,,} =~ $system_dlls ]]; then
      echo "check-win32: $exe imports $dll, which is not a system DLL"
      bad=1
    fi
  done < <(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
done
echo "check-win32: ${#programs[@]} i686 programs checked: PE32 Intel 80386, system DLLs only$( ((bad)) && echo ' -- FAILED')"
exit "$bad"
