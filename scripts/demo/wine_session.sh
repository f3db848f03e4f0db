# shellcheck shell=bash
# The session's hooks for the Windows program (see session_platform in session.sh): setup.exe under
# Debian's Wine with its X11 driver on the session's display. The loader follows the build
# (scripts/wine-loader.sh): the i686 release build runs under the 32-bit loader in a 32-bit prefix, the
# x86-64 twin under wine64; WINE_SESSION_ARCH=win64 runs an i686 build in a 64-bit prefix instead (the
# WoW64 road). The system root is a Wine prefix of the session's own (copied from a template made once
# per build folder and prefix kind); the product folder holds the Win32 demo program as vantro.exe.
# WINE_DPI (96 by default) is the prefix's LogPixels. Every Wine process of the prefix ends with the
# session (its own wineserver).
# shellcheck disable=SC2034  # the variables are session.sh's to read

# shellcheck source=scripts/wine-loader.sh
source "$SESSION_REPO/scripts/wine-loader.sh"

# The sign-up receiver listens on an address of its own by default, apart from the Linux sessions'.
SESSION_SIGNUP_ADDRESS=127.0.0.88
# Wine draws the buttons in its light theme, white inside a grey line: the pages are told apart by the
# lower edge of the same buttons, at points that are white on the other pages.
PAGE_PROBE_OFFSETS=(67 24 7 24 46 19)

# wine_session_loader BUILD_DIR: WINE, WINESERVER and WINE_PREFIX_ARCH for the build's programs
# (returns 1, saying why, when this machine cannot run them).
wine_session_loader() {
  wine_loader_for "$1" || return 1
  WINE_PREFIX_ARCH=$WINEARCH_OF_BUILD
  if [ "${WINE_SESSION_ARCH:-}" == win64 ]; then
    # A 64-bit prefix: made and served by the 64-bit loader, which hands 32-bit programs to the 32-bit one.
    WINE=/usr/lib/wine/wine64
    WINE_PREFIX_ARCH=win64
  fi
}
platform_prepare() { wine_session_loader "$1"; }

wine_env() {
  export WINEPREFIX="$WINROOT" WINEARCH=$WINE_PREFIX_ARCH WINEDEBUG=-all WINELOADER=$WINE
  # No Mono/Gecko prompts, no menu entries; WINE_SESSION_OVERRIDES adds a run's own ("NAME=n,b").
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${WINE_SESSION_OVERRIDES:+;$WINE_SESSION_OVERRIDES}"
  export HOME="$WORK/home" # Wine wants a HOME its user owns
  # Wine links the profile's Desktop to $HOME/Desktop, or to $HOME itself when there is none.
  mkdir -p "$HOME/Desktop"
}

# wine_template BUILD_DIR: the prefix every session copies, made once (under a lock) per build folder
# and prefix kind.
wine_template() {
  local template="$1/wine-template-$WINE_PREFIX_ARCH"
  (
    flock 9
    [ -e "$template/.made" ] && exit 0
    rm -rf "$template" "$template-home"
    mkdir -p "$template-home/Desktop"
    # shellcheck disable=SC2030  # the template's environment is this subshell's alone
    export WINEPREFIX="$template" WINEARCH=$WINE_PREFIX_ARCH WINEDEBUG=-all WINELOADER=$WINE HOME="$template-home"
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    unset DISPLAY
    "$WINE" wineboot -i >/dev/null 2>&1
    # The layouts' serif is "Times New Roman": its metric-compatible stand-in.
    "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Times New Roman' /d 'Liberation Serif' /f \
      >/dev/null 2>&1
    "$WINESERVER" -w
    touch "$template/.made"
  ) 9>"$template.lock"
  echo "$template"
}

platform_make_root() {
  export WINROOT="$WORK/prefix"
  rm -rf "$WINROOT"
  local template link target
  template=$(wine_template "$BUILD")
  # Without its copy, Wine would make a new prefix of its own at the first program: minutes, emulated.
  cp -a "$template" "$WINROOT" || return 1
  wine_env
  # The profile's Desktop, Documents, ... are links to the template's HOME: each session's own instead,
  # or one session's desktop shortcut would be on every later session's desktop.
  for link in "$WINROOT"/drive_c/users/*/*; do
    [ -L "$link" ] || continue
    target=$(readlink "$link")
    # shellcheck disable=SC2031  # HOME is wine_env's, set just above in this shell
    [[ $target == "$template-home"* ]] && ln -sfn "$HOME${target#"$template-home"}" "$link"
  done
  # One server for the whole session, as a desktop has: every program and `reg` query after the first
  # finds the prefix's services running, instead of starting them again once the last program ended.
  "$WINESERVER" -p >/dev/null 2>&1 || true
  local dpi=${WINE_DPI:-96}
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  "$WINE" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  return 0
}

platform_make_product() { make_product "$PRODUCT" "$BUILD/vantiro_window.exe" "$BUILD/vantiro_window.exe"; }

# The installer under Wine: the loader's process is the one remembered. WINE_SETUP_EXE runs a copy
# elsewhere (a Downloads folder) instead of the build's.
platform_exec_setup() {
  wine_env
  exec "$WINE" "${WINE_SETUP_EXE:-$BUILD/setup.exe}"
}
platform_exec_product_window() {
  wine_env
  exec "$WINE" "$BUILD/vantiro_window.exe"
}

# Every Wine process of the prefix (the started product too).
platform_stop() {
  # shellcheck disable=SC2031  # WINEPREFIX is wine_env's, exported in this shell
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then "$WINESERVER" -k 2>/dev/null || true; fi
}

# wine_view [32|64]: the registry view to read: the one given, else in a 64-bit prefix the i686 build's
# own (32), where the program writes; nothing in a prefix of the build's own kind.
wine_view() {
  if [ -n "${1:-}" ]; then
    echo "$1"
  elif [ "$WINE_PREFIX_ARCH" == win64 ] && [ "$WINE_BUILD_ARCH" == i686 ]; then
    echo 32
  fi
}

# wine_reg KEY NAME [32|64]: a value from the prefix's registry as `reg query` shows it ("" when
# absent); in a 64-bit prefix, 32 or 64 names the registry view read (/reg:32, /reg:64; wine_view).
wine_reg() {
  wine_env
  local view
  view=$(wine_view "${3:-}")
  "$WINE" reg query "$1" /v "$2" ${view:+"/reg:$view"} 2>/dev/null | tr -d '\r' | awk -v name="$2" '{
    line = $0; sub(/^[ \t]+/, "", line); n = length(name); rest = substr(line, n + 1)
    if (tolower(substr(line, 1, n)) == tolower(name) && rest ~ /^[ \t]+REG_/) {
      sub(/^[ \t]+REG_[A-Z_]+[ \t]*/, "", rest); print rest
    }
  }'
}
# wine_has_key KEY [32|64]: the key exists in the prefix's registry (in that view).
wine_has_key() {
  wine_env
  local view
  view=$(wine_view "${2:-}")
  "$WINE" reg query "$1" ${view:+"/reg:$view"} >/dev/null 2>&1
}

# The registry is Wine's, read with `reg query`: the hive argument names no file here.
reg_value() { wine_reg "$2" "$3"; }
reg_has_key() { wine_has_key "$2"; }
