# shellcheck shell=bash
# The session's hooks for the Linux program (see session_platform in session.sh): build/setup on the
# session's display, the system root a folder of the session's own whose hives are files, the product's
# main program the demo window (vantiro_window) and its uninstaller a shell script.
# shellcheck disable=SC2034  # the variables are session.sh's to read

SESSION_SIGNUP_ADDRESS=127.0.0.77
# The FLTK backend's buttons: points inside Quit, OK and Exit that are white on the other pages.
PAGE_PROBE_OFFSETS=(65 19 7 9 44 16)

platform_prepare() { [ -x "$1/setup" ] || { echo "no $1/setup: build it first" >&2; return 1; }; }

platform_make_root() {
  export WINROOT="$WORK/root"
  mkdir -p "$WINROOT/drive_c"
}

platform_make_product() { make_product "$PRODUCT" "$BUILD/vantiro_window"; }

platform_exec_setup() { exec "$@" "$BUILD/setup"; }
platform_exec_product_window() { exec "$BUILD/vantiro_window"; }
platform_stop() { :; }

reg_value() { reg_file_value "$@"; }
reg_has_key() { reg_file_has_key "$@"; }
