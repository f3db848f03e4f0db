#!/usr/bin/env bash
# Checks a Windows build's programs without running them: each is an image of the build's architecture
# (PE32 Intel 80386 for build-win32 and a release, PE32+ x86-64 for build-win64) that imports only DLLs
# every Windows has, none of ours or of the compiler's. The installer (setup.exe), which runs as
# administrator from wherever it was downloaded, imports only DLLs that Windows always takes from its
# system folder (its known DLLs: a DLL of such a name beside the program is never loaded), and its load
# configuration asks that the dependencies of those DLLs come from the system folder too
# (DependentLoadFlags); it is a GUI program carrying its icon, its version resource and its manifest,
# both with the version in VERSION.
#   scripts/check-win32.sh [BUILD_DIR | PROGRAM.exe]        default build-win32
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build-win32}
system_dlls='^(kernel32|user32|gdi32|advapi32|ole32|oleaut32|shell32|comctl32|comdlg32|ws2_32|msvcrt|ntdll|uuid|shlwapi|version|winmm|imm32|rpcrt4|bcrypt|crypt32|secur32|api-ms-win-[a-z0-9-]+)\.dll$'
# Known DLLs on every Windows from Vista on (ntdll is in every process before the program).
known_dlls='^(advapi32|clbcatq|comdlg32|difxapi|gdi32|imagehlp|imm32|kernel32|msctf|msvcrt|normaliz|nsi|ntdll|ole32|oleaut32|psapi|rpcrt4|setupapi|shell32|shlwapi|user32|wldap32|ws2_32)\.dll$'
LOAD_LIBRARY_SEARCH_SYSTEM32=0x800
if [ -f "$dir" ]; then
  programs=("$dir")
else
  # Not the Wine prefixes the suites and the end-to-end sessions make in the folder (kept artifacts
  # too): Wine's own programs.
  mapfile -t programs < <(find "$dir" -name '*.exe' -not -path '*/CMakeFiles/*' -not -path '*/wine-prefix/*' \
    -not -path '*/wine-template-*' -not -path '*/e2e-artifacts/*' | sort)
fi
if ((${#programs[@]} == 0)); then
  echo "check-win32: no programs in $dir"
  exit 1
fi
# The architecture: x86-64 for a build folder configured for it, else i686 (the release's).
arch=i686
if [ -d "$dir" ] && grep -q '^CMAKE_TOOLCHAIN_FILE:.*mingw-x86_64\.cmake$' "$dir/CMakeCache.txt" 2>/dev/null; then
  arch=x86_64
fi
if [ "$arch" == i686 ]; then
  image_kind="PE32 executable*Intel 80386" image_name="PE32 Intel 80386" config_size=72 flags_at=54
else
  image_kind="PE32+ executable*x86-64" image_name="PE32+ x86-64" config_size=112 flags_at=78
fi
version=$(head -n 1 "$root/VERSION")
bad=0
problem() {
  echo "check-win32: $*"
  bad=1
}

# imports EXE: the DLLs its import table names, one a line.
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }

# check_load_config EXE: the load-configuration directory points at a structure of this architecture's
# size whose DependentLoadFlags is LOAD_LIBRARY_SEARCH_SYSTEM32.
check_load_config() {
  local exe=$1 headers base rva size bytes flags
  headers=$(x86_64-w64-mingw32-objdump -p "$exe")
  base=$((0x$(awk '$1 == "ImageBase" {print $2}' <<<"$headers")))
  read -r rva size < <(awk '/Load Configuration Directory/ {print $3, $4}' <<<"$headers")
  if [ -z "$rva" ] || ((0x$rva == 0)); then
    problem "$exe has no load configuration (DependentLoadFlags)"
    return
  fi
  ((0x$size == config_size)) || problem "$exe: its load configuration's directory size is $((0x$size)), not $config_size"
  # The structure's bytes, as objdump dumps them: address, four groups of four bytes, text.
  bytes=$(x86_64-w64-mingw32-objdump -s --start-address=$((base + 0x$rva)) \
    --stop-address=$((base + 0x$rva + config_size)) "$exe" |
    awk '/^ [0-9a-f]+ / {for (i = 2; i <= 5 && $i ~ /^[0-9a-f]+$/; i++) printf "%s", $i}')
  ((${#bytes} == 2 * config_size)) || {
    problem "$exe: its load configuration is not in the file ($((${#bytes} / 2)) of $config_size bytes)"
    return
  }
  # Little-endian fields: Size at 0 (four bytes), DependentLoadFlags at flags_at (two).
  local h=${bytes:0:8}
  ((0x${h:6:2}${h:4:2}${h:2:2}${h:0:2} == config_size)) || problem "$exe: its load configuration's Size is not $config_size"
  h=${bytes:$((2 * flags_at)):4}
  flags=$((0x${h:2:2}${h:0:2}))
  ((flags == LOAD_LIBRARY_SEARCH_SYSTEM32)) ||
    problem "$exe: its DependentLoadFlags is $(printf '%#x' "$flags"), not LOAD_LIBRARY_SEARCH_SYSTEM32"
}

# check_installer EXE: imports known DLLs only; its load configuration; GUI subsystem; icon, icon group, version and manifest resources; the version's
# texts and the manifest's identity carry VERSION; the manifest asks for administrator rights.
check_installer() {
  local exe=$1 headers types quad dll
  while read -r dll; do
    [[ ${dll,,} =~ $known_dlls ]] ||
      problem "$exe imports $dll, which Windows looks for in the program's folder first (not a known DLL)"
  done < <(imports "$exe")
  check_load_config "$exe"
  headers=$(x86_64-w64-mingw32-objdump -p "$exe")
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
  # shellcheck disable=SC2053  # image_kind is a pattern
  [[ $kind == $image_kind* ]] || problem "$exe is not a $image_name image: $kind"
  while read -r dll; do
    [[ ${dll,,} =~ $system_dlls ]] || problem "$exe imports $dll, which is not a system DLL"
  done < <(imports "$exe")
  [ "$(basename "$exe")" != setup.exe ] || check_installer "$exe"
done
echo "check-win32: ${#programs[@]} $arch programs checked: $image_name, system DLLs only; setup.exe known DLLs only, \
DependentLoadFlags, a GUI program with icon, version $version and manifest$( ((bad)) && echo ' -- FAILED')"
exit "$bad"
