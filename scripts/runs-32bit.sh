#!/usr/bin/env bash
# Does this machine run 32-bit x86 code? Assembles and links a tiny static i386 program (binutils) and
# runs it: some kernels of 64-bit machines run such programs, others answer "Exec format error". The
# answer comes from running code, never from what packages are installed.
#   scripts/runs-32bit.sh            exit 0 when an i386 program runs here
#   scripts/runs-32bit.sh --wine     exit 0 when it does and Wine's 32-bit loader is installed
# Prints one line saying what was found (the reason, when the answer is no).
# RUNS_32BIT=no forces the answer no (to see the test command on a machine of the other kind).
set -uo pipefail
loader=/usr/lib/wine/wine

if [ "${RUNS_32BIT:-}" == no ]; then
  echo "runs-32bit: no (RUNS_32BIT=no)"
  exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# exit(42) through the i386 system call gate: a program that ran says so by its exit code.
cat >"$dir/probe.s" <<'EOF'
        .globl _start
        .text
_start: movl $1, %eax
        movl $42, %ebx
        int $0x80
EOF
if ! out=$(as --32 -o "$dir/probe.o" "$dir/probe.s" 2>&1 && ld -m elf_i386 -o "$dir/probe" "$dir/probe.o" 2>&1); then
  echo "runs-32bit: no (could not make the i386 probe: ${out//$'\n'/ })"
  exit 1
fi
out=$("$dir/probe" 2>&1)
code=$?
if ((code != 42)); then
  reason=$(sed -E 's/^.*: line [0-9]+: [^:]*: //' <<<"$out" | paste -sd' ')  # the system's answer alone
  [[ -n ${reason// /} ]] || reason="exit code $code"
  echo "runs-32bit: no (a static i386 program does not run here: $reason)"
  exit 1
fi
if [ "${1:-}" == --wine ] && [ ! -x "$loader" ]; then
  echo "runs-32bit: no (i386 programs run here, but Wine's 32-bit loader $loader is not installed)"
  exit 1
fi
echo "runs-32bit: yes (a static i386 program runs here${1:+; $loader is installed})"
exit 0
