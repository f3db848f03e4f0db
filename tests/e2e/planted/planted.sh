# shellcheck shell=bash
# DLLs planted beside a Windows program, as a Downloads folder may hold them: a probe (probe.c) under the
# names of DLLs that a program and the system's own DLLs load after it starts. Sourced by the road
# tests/e2e/wine_planted_dlls.sh and by bench/planted-dlls.sh, which counts them for setup.exe and the
# NSIS peer. Left out: imm32 and version, which Wine's own start-up loads, when they are overridden,
# for every program before its entry point: beyond any program's reach under Wine.

PLANTED=(uxtheme gdiplus msimg32 oleaut32 shlwapi windowscodecs propsys dwmapi cryptbase winmm riched20
  oleacc userenv profapi secur32 mswsock dnsapi iphlpapi)

# plant_probes FOLDER ARCH WORK: builds the probe for ARCH (i686, x86_64) in WORK and puts a copy of it
# into FOLDER under each name; exports PLANTED_LOG (WORK/planted.log, for the probes, as a Windows path)
# and WINE_SESSION_OVERRIDES (each name native-first, for wine_session.sh's runs).
plant_probes() {
  local folder=$1 arch=$2 work=$3 name overrides=""
  "$arch-w64-mingw32-gcc" -shared -s -o "$work/probe.dll" "$(dirname "${BASH_SOURCE[0]}")/probe.c" || return 1
  for name in "${PLANTED[@]}"; do
    cp "$work/probe.dll" "$folder/$name.dll"
    overrides+="${overrides:+;}$name=n,b"
  done
  rm -f "$work/planted.log"
  export PLANTED_LOG="Z:${work//\//\\}\\planted.log" WINE_SESSION_OVERRIDES="$overrides"
}

# planted_loaded WORK: the names of the probes loaded so far, on one line ("" when none).
planted_loaded() {
  [ -f "$1/planted.log" ] || return 0
  tr -d '\r' <"$1/planted.log" | sed 's/.*\\//; s/\.dll$//I' | sort -u | tr '\n' ' ' | sed 's/ $//'
}
