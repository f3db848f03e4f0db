# shellcheck shell=bash
# Sourced: picks Wine's loader for a Windows build folder's programs.
#   wine_loader_for BUILD_DIR
# sets WINE_BUILD_ARCH (i686 or x86_64, from the build's toolchain), WINE (the loader: the 32-bit one,
# /usr/lib/wine/wine, for the i686 build; wine64 for the x86-64 one), WINEARCH_OF_BUILD (win32: a
# 32-bit prefix for the i686 build; win64 otherwise) and WINESERVER (the server binary; Debian's 64-bit
# server serves 32-bit programs too). Returns 1, saying why on stderr, when the loader is not there.
# Sourcing it exports QEMU_RESERVED_VA (below) for every Wine program the caller starts.

# Where i386 programs run through qemu-user, the 32-bit loader needs the guest's address space reserved
# up to where Windows keeps the shared user data; without it Wine fails at once ("failed to map the
# shared user data"). Only qemu reads the variable: natively it changes nothing.
export QEMU_RESERVED_VA=0xf7000000

# shellcheck disable=SC2034  # the variables are the caller's to read
wine_loader_for() {
  local cache="$1/CMakeCache.txt" kind
  if [ -f "$cache" ]; then
    kind=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=.*mingw-\(.*\)\.cmake$/\1/p' "$cache")
  else  # a folder of programs alone: the setup program's own header says
    kind=$(file -b "$1/setup.exe" 2>/dev/null | grep -q 'PE32 executable.*Intel 80386' && echo i686)
  fi
  if [ "$kind" == i686 ]; then
    WINE_BUILD_ARCH=i686
    WINE=/usr/lib/wine/wine
    WINEARCH_OF_BUILD=win32
  else
    WINE_BUILD_ARCH=x86_64
    WINE=/usr/lib/wine/wine64
    WINEARCH_OF_BUILD=win64
  fi
  WINESERVER=/usr/lib/wine/wineserver64
  [ -x "$WINESERVER" ] || WINESERVER=/usr/lib/wine/wineserver32
  if [ ! -x "$WINE" ]; then
    echo "wine: $1 is an $WINE_BUILD_ARCH build, whose loader $WINE is not installed" \
      "($(bash "$(dirname "${BASH_SOURCE[0]}")/runs-32bit.sh" --wine))" >&2
    return 1
  fi
  return 0
}
