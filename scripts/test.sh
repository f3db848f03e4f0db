#!/usr/bin/env bash
# The README's test command: installs what is missing, builds, runs every test, then builds the whole
# project again with AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests there too
# (SKIP_SANITIZED=1 leaves that second pass out, for a quick local run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Sources keep the house format (.clang-format): the run fails naming each file that does not.
bash scripts/check-format.sh
# Shell scripts pass ShellCheck without a warning: the run fails showing each one.
bash scripts/check-shell.sh
bash scripts/build.sh build
(
  cd build
  # The FLTK backend's own tests need a display: give the run a private one. The end-to-end tests and
  # the running-copy tests start displays of their own.
  # No test may hang the run: one that takes over five minutes fails by name.
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" ctest --output-on-failure --timeout 300 -j2 "$@"
)
# The Windows builds: i686 (the release build) and x86-64. Their suites run under Wine, each build's
# in a prefix made afresh for this run: the i686 build's under the 32-bit loader where this machine
# runs 32-bit code natively (scripts/runs-32bit.sh), else reported as skipped with the reason; the
# end-to-end roads under Wine run on the i686 build where it runs natively, else on the x86-64 one.
# Where i386 code runs only emulated (qemu-user), the i686 build walks the release roads alone, in one
# prefix made once, with time limits for the emulator's pace; everything else runs on the x86-64 build.
bash scripts/build-windows.sh
# The release: made from a clone elsewhere, it has the i686 build's bytes; signed with a throwaway
# certificate it verifies, and a byte changed after signing does not.
bash scripts/check-release.sh build-win32
status=0
for dir in build-win32 build-win64; do
  if [ "$dir" == build-win32 ] && ! probe=$(bash scripts/runs-32bit.sh --wine); then
    echo "Windows suites ($dir, i686): skipped: $probe"
    ctest --test-dir "$dir" --output-on-failure --timeout 300 "$@" || status=1
    continue
  fi
  if [ "$dir" == build-win32 ] && [[ $probe == *"yes, emulated"* ]]; then
    echo "Windows suites ($dir, i686): i386 code runs emulated here, a minute or more for each 32-bit" \
      "program's start (${probe#runs-32bit: }): the release roads run on the i686 setup.exe; the" \
      "behaviour suites and the other roads run on the x86-64 build, build-win64"
    ctest --test-dir "$dir" --output-on-failure --timeout 1800 "$@" || status=1
    continue
  fi
  bash scripts/wine-run.sh "$dir" --fresh
  echo "Windows suites ($dir, under Wine):"
  ctest --test-dir "$dir" --output-on-failure --timeout 300 -j2 "$@" || status=1
  bash scripts/wine-run.sh "$dir" --stop
done
((status == 0))
if [ -z "${SKIP_SANITIZED:-}" ]; then
  bash scripts/sanitize.sh
fi
