# Sourced after session.sh: the same session for the Windows program, setup.exe under Debian's 64-bit
# Wine with its X11 driver on the session's display. The system root is a Wine prefix of the session's
# own (copied from a template made once per build folder), whose hosts file names the loopback
# receiver; the product folder holds the Win32 demo program as vantro.exe. WINE_DPI (96 by default) is
# the prefix's LogPixels. Every Wine process of the prefix ends with the session (its own wineserver).

WINE=/usr/lib/wine/wine64 # the 64-bit loader: this kind of machine runs no 32-bit code
WINESERVER=/usr/lib/wine/wineserver64

wine_env() {
  export WINEPREFIX="$WINROOT" WINEARCH=win64 WINEDEBUG=-all WINELOADER=$WINE
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" # no Mono/Gecko prompts, no menu entries
  export HOME="$WORK/home" # Wine wants a HOME its user owns
  # Wine links the profile's Desktop to $HOME/Desktop, or to $HOME itself when there is none.
  mkdir -p "$HOME/Desktop"
}

# The sign-up receiver listens on an address of its own by default, apart from the Linux sessions'.
eval "$(declare -f session_start | sed '1s/session_start/session_start_common/')"
session_start() { session_start_common "$1" "$2" "${3:-127.0.0.88}"; }

# wine_template BUILD_DIR: the prefix every session copies, made once (under a lock) per build folder.
wine_template() {
  local template="$1/wine-template"
  (
    flock 9
    [ -e "$template/.made" ] && exit 0
    rm -rf "$template" "$template-home"
    mkdir -p "$template-home/Desktop"
    export WINEPREFIX="$template" WINEARCH=win64 WINEDEBUG=-all WINELOADER=$WINE HOME="$template-home"
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    unset DISPLAY
    "$WINE" wineboot -i >/dev/null 2>&1
    # The layouts' serif is "Times New Roman": its metric-compatible stand-in.
    "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Times New Roman' /d 'Liberation Serif' /f \
      >/dev/null 2>&1
    "$WINESERVER" -w
    touch "$template/.made"
  ) 9>"$1/wine-template.lock"
  echo "$template"
}

session_make_root() {
  export WINROOT="$WORK/prefix"
  rm -rf "$WINROOT"
  cp -a "$(wine_template "$BUILD")" "$WINROOT"
  wine_env
  local dpi=${WINE_DPI:-96}
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  "$WINE" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
    /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  mkdir -p "$WINROOT/drive_c/windows/system32/drivers/etc"
  printf '# demo hosts\r\n127.0.0.1 localhost\r\n%s signup.vantiro.example\r\n' "$SIGNUP_ADDRESS" \
    >"$WINROOT/drive_c/windows/system32/drivers/etc/hosts"
}

session_make_product() {
  mkdir -p "$PRODUCT"
  cp "$BUILD/vantiro_window.exe" "$PRODUCT/vantro.exe"
  printf 'Vantiro 1.1 release notes\r\n\r\n- Port and address lists\r\n- First release for this platform\r\n' \
    >"$PRODUCT/readme.txt"
  printf '21 ftp\r\n22 ssh\r\n25 smtp\r\n80 http\r\n443 https\r\n' >"$PRODUCT/portslist.txt"
  printf '127.0.0.1\r\n192.168.0.1\r\n' >"$PRODUCT/iplist.txt"
  printf 'Vantiro help\r\n\r\nVantiro keeps lists of ports and addresses.\r\n' >"$PRODUCT/vnhelp.doc"
  cp "$BUILD/vantiro_window.exe" "$PRODUCT/uninst1.exe"
}

# Starts setup.exe in the product folder under Wine; SETUP_PID names the loader's process.
session_run_setup() {
  wine_env
  (cd "$PRODUCT" && exec "$WINE" "$BUILD/setup.exe") >"$WORK/setup.log" 2>&1 &
  SETUP_PID=$!
  SESSION_PIDS+=($SETUP_PID)
}

# wine_reg KEY NAME: a value from the prefix's registry as `reg query` shows it ("" when absent).
wine_reg() {
  wine_env
  "$WINE" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v name="$2" '{
    line = $0; sub(/^[ \t]+/, "", line); n = length(name); rest = substr(line, n + 1)
    if (tolower(substr(line, 1, n)) == tolower(name) && rest ~ /^[ \t]+REG_/) {
      sub(/^[ \t]+REG_[A-Z_]+[ \t]*/, "", rest); print rest
    }
  }'
}
# wine_has_key KEY: the key exists in the prefix's registry.
wine_has_key() {
  wine_env
  "$WINE" reg query "$1" >/dev/null 2>&1
}

# wine_path WINDOWS_PATH: where a C: path of the prefix is on the host.
wine_path() {
  local p=${1#[Cc]:}
  printf '%s/drive_c%s' "$WINROOT" "$(printf '%s' "$p" | tr '\\' '/')"
}

# Starts the demo product's window in the session's prefix (a running copy for the installer to find).
start_vantiro_window() {
  wine_env
  "$WINE" "$BUILD/vantiro_window.exe" >"$WORK/vantiro.log" 2>&1 &
  SESSION_PIDS+=($!)
}

# Ends the session's processes, then every Wine process of its prefix (the started product too).
eval "$(declare -f session_stop | sed '1s/session_stop/session_stop_processes/')"
session_stop() {
  session_stop_processes
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then "$WINESERVER" -k 2>/dev/null || true; fi
}

# Wine draws the buttons in its light theme, white inside a grey line: the pages are told apart by the
# lower edge of the same buttons (Quit's, OK's, Exit's), at points that are white on the other pages.
PAGE_PROBES=(240 175 100 165 168 175)
