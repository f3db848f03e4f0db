#!/usr/bin/env bash
# Hands i386 programs to qemu-user through binfmt_misc, for a machine whose kernel refuses them:
#   scripts/binfmt-i386.sh [BINFMT_DIR [INTERPRETER]]
# (/proc/sys/fs/binfmt_misc and /usr/bin/qemu-i386-static by default). Mounts binfmt_misc where it is
# not mounted yet, then registers the one handler "qemu-i386" for i386 ELF programs, with flag F: the
# interpreter is opened now, so that it serves in every mount namespace and chroot after. A handler
# that is already there for i386 programs (by that name or by that magic), enabled or not, is left as
# it is: it is the machine owner's. Handlers for other kinds of program are never touched.
# The registration lasts until the machine restarts; install-deps.sh makes it again when needed.
# Exit 0 when a handler for i386 programs is in place (registered now or found), 1 when binfmt_misc
# cannot be used here (not root, not in the kernel, not mountable), saying why.
set -euo pipefail
dir=${1:-/proc/sys/fs/binfmt_misc}
interpreter=${2:-/usr/bin/qemu-i386-static}
name=qemu-i386
# An i386 ELF executable or shared object: class 32-bit, little-endian, version 1, machine 3 (Intel
# 80386). The mask lets the OS ABI byte and the type's low bit vary (executables and shared objects).
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
magic_line="magic 7f454c4601010100000000000000000002000300"  # the magic as the kernel shows it

say() { echo "binfmt-i386: $*"; }

if [ ! -e "$dir/register" ]; then
  grep -qw binfmt_misc /proc/filesystems ||
    { say "this kernel has no binfmt_misc"; exit 1; }
  out=$(mount -t binfmt_misc binfmt_misc "$dir" 2>&1) ||
    { say "binfmt_misc is not mounted at $dir and could not be mounted: $out"; exit 1; }
fi
[ -w "$dir/register" ] || { say "$dir/register cannot be written here (not root?)"; exit 1; }

for entry in "$dir"/*; do
  case $(basename "$entry") in register | status) continue ;; esac
  [ -f "$entry" ] || continue
  if [ "$(basename "$entry")" == "$name" ] || grep -qxF "$magic_line" "$entry" 2>/dev/null; then
    say "a handler for i386 programs is there already, left as it is: $(basename "$entry")" \
      "($(head -n 1 "$entry"), $(sed -n 's/^interpreter //p' "$entry"))"
    exit 0
  fi
done

[ -x "$interpreter" ] || { say "no interpreter $interpreter to register"; exit 1; }
out=$(printf ':%s:M::%s:%s:%s:F' "$name" "$magic" "$mask" "$interpreter" 2>&1 >"$dir/register") ||
  { say "the kernel refused the handler: $out"; exit 1; }
say "registered $name: i386 programs run through $interpreter"
