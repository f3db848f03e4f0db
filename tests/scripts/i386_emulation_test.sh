#!/usr/bin/env bash
# How the scripts tell a machine that runs i386 programs itself from one that hands them to an
# emulator, and how install-deps.sh registers the emulator: scripts/runs-32bit.sh and
# scripts/binfmt-i386.sh, each case in a user namespace of its own with a binfmt_misc of its own
# (Linux 6.7 and later give each user namespace one), so that nothing the machine runs is handed
# anywhere. The interpreter registered is a stand-in that does what the probe does natively (says "r",
# waits for the end of its input, exits 42) and a broken one that exits 1.
#   bash tests/scripts/i386_emulation_test.sh
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

# ---- inside a case's namespace: BINFMT is its private binfmt_misc
if [[ ${1:-} == --case ]]; then
  BINFMT=/proc/sys/fs/binfmt_misc
  mount -t binfmt_misc binfmt_misc "$BINFMT" || exit 3
  case_name=$2 fake=$3 broken=$4
  i386_magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  i386_mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  # A handler for 32-bit ARM programs: someone else's, which nothing here may touch.
  arm=':arm:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x28\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/bin/false:'
  probe() { RUNS_32BIT=${RUNS:-} bash "$repo/scripts/runs-32bit.sh"; }
  register() { bash "$repo/scripts/binfmt-i386.sh" "$BINFMT" "$@"; }
  entries() {
    local entry
    for entry in "$BINFMT"/*; do
      case ${entry##*/} in register | status) ;; *) echo "${entry##*/}" ;; esac
    done | sort | paste -sd' '
  }
  case $case_name in
    none) probe ;;
    handler) printf ':qemu-i386:M::%s:%s:%s:F' "$i386_magic" "$i386_mask" "$fake" >"$BINFMT/register" && probe ;;
    handler-disabled)
      printf ':qemu-i386:M::%s:%s:%s:F' "$i386_magic" "$i386_mask" "$fake" >"$BINFMT/register"
      echo 0 >"$BINFMT/qemu-i386" && probe ;;
    binfmt-disabled)
      printf ':qemu-i386:M::%s:%s:%s:F' "$i386_magic" "$i386_mask" "$fake" >"$BINFMT/register"
      echo 0 >"$BINFMT/status" && probe ;;
    handler-broken) printf ':qemu-i386:M::%s:%s:%s:F' "$i386_magic" "$i386_mask" "$broken" >"$BINFMT/register" && probe ;;
    forced-no) RUNS=no probe ;;
    forced-emulated) RUNS=emulated probe ;;
    register)
      echo "$arm" >"$BINFMT/register"
      register "$fake" && echo "entries: $(entries)" && grep -h '^flags\|^magic\|^mask\|^interpreter' "$BINFMT/qemu-i386" &&
        probe ;;
    register-twice) register "$fake" >/dev/null && register "$broken" && probe ;;
    register-beside-named)
      printf ':qemu-i386:M::%s:%s:%s:' "$i386_magic" "$i386_mask" "$broken" >"$BINFMT/register"
      register "$fake"; echo "entries: $(entries)"; grep '^interpreter' "$BINFMT/qemu-i386" ;;
    register-beside-magic)
      printf ':box-i386:M::%s:%s:%s:' "$i386_magic" "$i386_mask" "$broken" >"$BINFMT/register"
      echo 0 >"$BINFMT/box-i386"
      register "$fake"; echo "entries: $(entries)" ;;
    register-no-interpreter) register /nonexistent/qemu-i386-static; echo "exit $?; entries: $(entries)" ;;
    register-unmountable) bash "$repo/scripts/binfmt-i386.sh" /nonexistent/binfmt_misc "$fake"; echo "exit $?" ;;
  esac
  exit
fi

# ---- outside: the stand-in interpreters, then each case and what its output must hold
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unshare_case() { unshare --user --map-root-user --mount bash "$self" --case "$1" "$work/fake-i386" "$work/broken-i386" 2>&1; }
if ! out=$(unshare --user --map-root-user --mount sh -c 'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc' 2>&1); then
  echo "SKIPPED: no binfmt_misc of a user namespace's own here (Linux 6.7 and later, user namespaces allowed): $out"
  exit 77
fi
cat >"$work/fake.s" <<'EOF'
        .globl _start
        .text
_start: mov $1, %eax
        mov $1, %edi
        lea ready(%rip), %rsi
        mov $1, %edx
        syscall
        mov $0, %eax
        mov $0, %edi
        lea byte(%rip), %rsi
        mov $1, %edx
        syscall
        mov $60, %eax
        mov $42, %edi
        syscall
        .data
ready:  .ascii "r"
byte:   .byte 0
EOF
as -o "$work/fake.o" "$work/fake.s" && ld -o "$work/fake-i386" "$work/fake.o" || exit 1
printf '#!/bin/sh\nexit 1\n' >"$work/broken-i386"
chmod +x "$work/broken-i386"

# The kernel's own answer, with no handler: "yes, native" where it runs i386 programs, else no.
kernel=$(unshare_case none)
case $kernel in
  "runs-32bit: yes, native"* | "runs-32bit: no (a static i386 program does not run here: "*) ;;
  *) echo "FAIL [none]: with no handler the probe should say native or no; it says: $kernel"; exit 1 ;;
esac
emulated="runs-32bit: yes, emulated (a static i386 program runs here through $work/fake-i386, binfmt_misc handler qemu-i386)"
failures=0
# CASE | what its output must contain, line by line (a fixed string each)
while IFS='|' read -r name expected; do
  [ -n "$name" ] || continue
  out=$(unshare_case "$name")
  ok=1
  while IFS= read -r want; do
    [ -z "$want" ] || grep -qF -- "$want" <<<"$out" || ok=""
  done < <(printf '%b\n' "$expected")
  if [ -n "$ok" ]; then
    echo "ok   $name"
  else
    printf 'FAIL [%s]: expected to see:\n%b\n  it printed:\n%s\n' "$name" "$expected" "$(sed 's/^/    /' <<<"$out")"
    failures=$((failures + 1))
  fi
done <<EOF
handler|$emulated
handler-disabled|$kernel
binfmt-disabled|$kernel
handler-broken|runs-32bit: no (a static i386 program does not run here: exit code 1)
forced-no|runs-32bit: no (RUNS_32BIT=no)
forced-emulated|runs-32bit: yes, emulated (RUNS_32BIT=emulated
register|binfmt-i386: registered qemu-i386\nentries: arm qemu-i386\nflags: F\nmagic 7f454c4601010100000000000000000002000300\nmask fffffffffffefe00fffffffffffffffffeffffff\ninterpreter $work/fake-i386\n$emulated
register-twice|there already, left as it is: qemu-i386 (enabled, $work/fake-i386)\n$emulated
register-beside-named|there already, left as it is: qemu-i386\nentries: qemu-i386\ninterpreter $work/broken-i386
register-beside-magic|there already, left as it is: box-i386 (disabled\nentries: box-i386
register-no-interpreter|no interpreter /nonexistent/qemu-i386-static to register\nexit 1; entries: \n
register-unmountable|binfmt_misc is not mounted at /nonexistent/binfmt_misc and could not be mounted\nexit 1
EOF
((failures == 0)) || { echo "$failures case(s) failed"; exit 1; }
echo "PASS i386_emulation_test (the kernel alone: ${kernel#runs-32bit: })"
