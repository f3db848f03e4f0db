#!/usr/bin/env bash
# Does this machine run 32-bit x86 code, and how? Assembles and links a tiny static i386 program
# (binutils) and runs it: some kernels of 64-bit machines run such programs themselves ("native"),
# others answer "Exec format error", unless binfmt_misc hands i386 programs to an interpreter such as
# qemu-user ("emulated": it works, many times slower). The answer comes from running code, never from
# what packages are installed.
#   scripts/runs-32bit.sh            exit 0 when an i386 program runs here
#   scripts/runs-32bit.sh --wine     exit 0 when it does and Wine's 32-bit loader is installed
# Prints one line: "runs-32bit: yes, native (...)", "runs-32bit: yes, emulated (...)" naming the
# interpreter, or "runs-32bit: no (the reason)".
# RUNS_32BIT=no forces the answer no, RUNS_32BIT=emulated the answer "emulated" (to see the test
# command on a machine of the other kind; the programs still run as this machine runs them).
set -uo pipefail
loader=/usr/lib/wine/wine
binfmt=/proc/sys/fs/binfmt_misc

if [ "${RUNS_32BIT:-}" == no ]; then
  echo "runs-32bit: no (RUNS_32BIT=no)"
  exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# The probe says "r" once it runs, waits for the end of its input, then exits with code 42 through the
# i386 system call gate. While it waits, the kernel's record of the file the process executes
# (/proc/PID/exe) tells how it runs: the probe itself, or the interpreter binfmt_misc handed it to.
cat >"$dir/probe.s" <<'EOF'
        .globl _start
        .text
_start: movl $4, %eax
        movl $1, %ebx
        movl $ready, %ecx
        movl $1, %edx
        int $0x80
        movl $3, %eax
        movl $0, %ebx
        movl $byte, %ecx
        movl $1, %edx
        int $0x80
        movl $1, %eax
        movl $42, %ebx
        int $0x80
        .data
ready:  .ascii "r"
byte:   .byte 0
EOF
if ! out=$(as --32 -o "$dir/probe.o" "$dir/probe.s" 2>&1 && ld -m elf_i386 -o "$dir/probe" "$dir/probe.o" 2>&1); then
  echo "runs-32bit: no (could not make the i386 probe: ${out//$'\n'/ })"
  exit 1
fi

mkfifo "$dir/in"
"$dir/probe" <"$dir/in" >"$dir/out" 2>"$dir/err" &
probe_pid=$!
exec 3>"$dir/in"  # opened once the probe's side is: its input stays open until closed below
runs_with=""
# An emulated start takes a moment; a probe that cannot run ends at once.
for ((i = 0; i < 1200; i++)); do
  if [ -s "$dir/out" ]; then
    runs_with=$(readlink "/proc/$probe_pid/exe" 2>/dev/null)
    break
  fi
  kill -0 "$probe_pid" 2>/dev/null || break
  sleep 0.1
done
exec 3>&-  # the end of its input: the probe exits
wait "$probe_pid"
code=$?
if ((code != 42)); then
  reason=$(sed -E 's/^.*: line [0-9]+: [^:]*: //' "$dir/err" | paste -sd' ')  # the system's answer alone
  [[ -n ${reason// /} ]] || reason="exit code $code"
  echo "runs-32bit: no (a static i386 program does not run here: $reason)"
  exit 1
fi

# handler_of INTERPRETER: the binfmt_misc entries (enabled) that name that interpreter, by name.
handler_of() {
  local entry names=""
  for entry in "$binfmt"/*; do
    case $(basename "$entry") in register | status) continue ;; esac
    grep -qx enabled "$entry" 2>/dev/null && grep -qxF "interpreter $1" "$entry" 2>/dev/null &&
      names+="${names:+, }$(basename "$entry")"
  done
  echo "$names"
}

if [ "${RUNS_32BIT:-}" == emulated ]; then
  kind="emulated (RUNS_32BIT=emulated; a static i386 program runs here"
elif [ -n "$runs_with" ] && [ "$runs_with" != "$(readlink -f "$dir/probe")" ]; then
  handler=$(handler_of "$runs_with")
  kind="emulated (a static i386 program runs here through $runs_with${handler:+, binfmt_misc handler $handler}"
else
  kind="native (a static i386 program runs here"
fi
if [ "${1:-}" == --wine ] && [ ! -x "$loader" ]; then
  echo "runs-32bit: no (i386 programs run here, ${kind%% *}, but Wine's 32-bit loader $loader is not installed)"
  exit 1
fi
echo "runs-32bit: yes, $kind${1:+; $loader is installed})"
exit 0
