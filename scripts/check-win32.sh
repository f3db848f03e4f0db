#!/usr/bin/env bash
# Checks the i686 build's programs without running them (this machine runs no 32-bit code): each is a
# PE32 image for Intel 80386 that imports only DLLs every Windows has, none of ours or of the compiler's.
# The installer (setup.exe) is also a GUI program carrying its icon, its version resource and its
# manifest, both with the version in VERSION.
#   scripts/check-win32.sh [BUILD_DIR | PROGRAM.exe]        default build-win32
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-win32}
system_dlls='^(kernel32|user32|gdi32|advapi32|ole32|oleaut32|shell32|comctl32|comdlg32|ws2_32|msvcrt|ntdll|uuid|shlwapi|version|winmm|imm32|rpcrt4|bcrypt|crypt32|secur32|api-ms-win-[a-z0-9-]+)\.dll$'
if [ -f "$dir" ]; then
  programs=("$dir")
else
  # Not the Wine prefixes the suites and the end-to-end sessions make in the folder: Wine's own programs.
  mapfile -t programs < <(find "$dir" -name '*.exe' -not -path '*/CMakeFiles/*' -not -path '*/wine-prefix/*' \
    -not -path '*/wine-template-*' | sort)
fi
if ((${#programs[@]} == 0)); then
  echo "check-win32: no programs in $dir"
  exit 1
fi
version=$(head -n 1 "$root/VERSION")
bad=0
problem() {
  echo "check-win32: $*"
  bad=1
}

# check_installer EXE: GUI subsystem; icon, icon group, version and manifest resources; the version's
# texts and the manifest's identity carry VERSION; the manifest asks for administrator rights.
check_installer() {
  local exe=$1 headers types quad
  headers=$(i686-w64-mingw32-objdump -p "$exe")
  grep -q '^Subsystem[[:space:]].*(Windows GUI)' <<<"$headers" || problem "$exe is not a GUI program"
  # Resource types are the directory's first level: ICON 3, GROUP_ICON 14, VERSION 16, MANIFEST 24.
  types=" $(sed -n 's/^[0-9a-f]\{3\}   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' <<<"$headers" | tr '\n' ' ')"
  local type
  for type in 3:icon e:"icon group" 10:"version resource" 18:manifest; do
    [[ $types == *" ${type%%:*} "* ]] || problem "$exe has no ${type#*:} (resource types:$types)"
  done
  strings -el -n 3 "$exe" | grep -A1 -x 'ProductVersion' | tail -n 1 | grep -qx "$version" ||
    problem "$exe: the version resource's ProductVersion is not $version"
  quad=$version
  while [[ $(tr -cd . <<<"$quad") != "..." ]]; do quad+=.0; done
  grep -aq "name=\"Vantiro.Setup\" version=\"$quad\"" "$exe" || problem "$exe: the manifest's identity is not version $quad"
  grep -aq 'requestedExecutionLevel level="requireAdministrator"' "$exe" ||
    problem "$exe: the manifest does not ask for administrator rights"
}

for exe in "${programs[@]}"; do
  kind=$(file -b "$exe")
  if [[ $kind != *"PE32 executable"*"Intel 80386"* ]]; then
    problem "$exe is not a PE32 Intel 80386 image: $kind"
  fi
  while read -r dll; do
    if ! [[ ${dll,,} =~ $system_dlls ]]; then
      problem "$exe imports $dll, which is not a system DLL"
    fi
  done < <(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  [ "$(basename "$exe")" != setup.exe ] || check_installer "$exe"
done
echo "check-win32: ${#programs[@]} i686 programs checked: PE32 Intel 80386, system DLLs only; setup.exe a GUI program with icon, version $version and manifest$( ((bad)) && echo ' -- FAILED')"
exit "$bad"
