#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need. Needs root (or sudo).
set -euo pipefail
packages=(
  build-essential cmake pkg-config            # the build
  clang-format-14                             # the house format (that version), checked by the test command
  shellcheck                                  # the shell scripts, checked by the test command
  libfltk1.3-dev libx11-dev                   # the windows (FLTK backend), FindWindowA over X11
  libgtest-dev                                # behaviour tests
  xvfb xauth xdotool x11-utils imagemagick    # end-to-end runs: display, clicks, screenshots
  x11-xserver-utils                           # xmodmap: keys of their own for the characters typed
  openbox                                     # a window manager under Xvfb: title bars, close box, Alt+F4
  fonts-liberation                            # metric-compatible fonts for the layouts' fonts
  liblnk-utils                                # lnkinfo reads the shortcuts back
  python3                                     # the loopback sign-up receiver of the demo and tests
  g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32  # the Windows builds (build-win32, build-win64)
  wine64                                      # runs the x86-64 Windows build's tests
  googletest                                  # its sources, built for Windows
  locales                                     # ja_JP's data: the code-page-932 tests run Wine in it
  osslsigncode                                # signs the release (scripts/release.sh) and verifies it
  nsis                                        # the peer installer the Windows bench builds beside ours
  libxxhash-dev                               # XXH3, the record of moves' checksum (header-only)
  nettle-dev                                  # SHA-256 of the product's files (the Linux program)
)
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if ((${#missing[@]})); then
  $SUDO apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"  # sudo would drop the variable
fi

# Wine's 32-bit loader runs the release build (i686) and its tests where this machine runs 32-bit code:
# natively, or through qemu-user where the kernel refuses i386 programs itself but binfmt_misc can
# hand them over (scripts/binfmt-i386.sh: only the i386 handler, and none that is there already is
# touched). Emulated, the test command runs the release roads on the i686 build and the behaviour
# suites on the x86-64 one. Where neither works, i386 packages are not installed: their maintainer
# scripts and triggers would run i386 programs the kernel refuses, and nothing could use them; the test
# command then reports the i686 build's tests as skipped and runs the x86-64 ones.
here=$(dirname "$0")
if ! probe=$(bash "$here/runs-32bit.sh"); then
  echo "install-deps: $probe; trying i386 programs through qemu-user (binfmt_misc)"
  if [ -n "$SUDO" ]; then
    echo "install-deps: binfmt_misc needs root; i386 programs left out"
  elif ! grep -qw binfmt_misc /proc/filesystems; then
    echo "install-deps: this kernel has no binfmt_misc; i386 programs left out"
  else
    # Without the recommended binfmt-support, the package registers no handler of its own.
    if ! installed qemu-user-static; then
      apt-get update
      env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends qemu-user-static
    fi
    bash "$here/binfmt-i386.sh" || true  # it says why not
  fi
fi
if ! probe=$(bash "$here/runs-32bit.sh"); then
  echo "install-deps: $probe; wine32:i386 not installed"
elif ! installed wine32:i386; then
  echo "install-deps: $probe; installing wine32:i386"
  dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
  $SUDO apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y wine32:i386
fi
