#!/usr/bin/env bash
# The README's run command: installs what is missing, builds, prepares a demo product folder, a demo
# system root and a loopback sign-up receiver, and starts the installer in the product folder.
# With a display ($DISPLAY set) you click through yourself. Without one it runs under Xvfb, walks the
# default road (Agree, Install, an e-mail, OK, Exit with both boxes cleared) and prints what happened.
# Run it again to reinstall over the first installation.
#   --windows: the same for the Windows program, setup.exe under Wine, in a prefix of its own under
#   demo/windows: the i686 release build under the 32-bit loader where this machine runs 32-bit code
#   (scripts/runs-32bit.sh), else its x86-64 twin. It says which it ran.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ "${1:-}" == --windows ]; then
  bash scripts/build-windows.sh setup vantiro_window >/dev/null
  # The clicks go where the layouts put the controls, which the Linux build's control-centre reads.
  cmake -S . -B build >/dev/null
  cmake --build build --target control-centre -j"$(nproc)" >/dev/null
  if probe=$(bash scripts/runs-32bit.sh --wine); then
    build="build-win32"
    echo "Running build-win32/setup.exe, the i686 release build, under Wine's 32-bit loader ($probe)"
    if [[ $probe == *"yes, emulated"* ]]; then
      # Emulated, each 32-bit program takes a minute or more to start: only setup.exe is one, in a
      # 64-bit prefix (as on 64-bit Windows), and every wait is ten times as long.
      export WINE_SESSION_ARCH=win64 E2E_PATIENCE=10
      echo "i386 code is emulated here: a 64-bit prefix, and setup.exe's first window takes a minute or more"
    fi
  else
    build="build-win64"
    echo "Running build-win64/setup.exe, the x86-64 twin of the release build: $probe"
  fi
  exec bash scripts/demo/demo.sh "$build" demo/windows
fi
bash scripts/build.sh build >/dev/null
exec bash scripts/demo/demo.sh build demo
