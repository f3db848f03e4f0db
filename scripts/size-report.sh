#!/usr/bin/env bash
# Where setup.exe's bytes are: its sections, then the largest contributors from the linker's map
# (setup.map beside it; written by every link), each library or object with the sections it fills, and
# the totals per library. Code compiled with link-time optimisation shows as the one object the
# optimiser made of all of it: the sizes of our objects as compiled follow it.
#   scripts/size-report.sh [BUILD_DIR] [COUNT]      default build-win32, the 12 largest
set -euo pipefail
dir=${1:-build-win32}
count=${2:-12}
exe=$dir/setup.exe map=$dir/setup.map
[[ -f $exe && -f $map ]] || { echo "size-report: no $exe or $map; build it first (scripts/build-windows.sh setup)" >&2; exit 2; }

# Sections as the file holds them (raw sizes, aligned to the file's 512 bytes).
i686-w64-mingw32-objdump -h "$exe" | awk -v total="$(stat -c %s "$exe")" '
  $1 ~ /^[0-9]+$/ && $2 ~ /^\./ { size = 0; s = tolower($3)
    for (i = 1; i <= length(s); i++) size = size * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
    line = line sprintf("%s %.1f KB, ", $2, size / 1024) }
  END { sub(/, $/, "", line); printf "sections: %s (file %d bytes)\n", line, total }'

# Input sections of the memory map (after the discarded ones), summed per object, per library.
awk -v count="$count" '
  function hex(s,   i, v) {
    s = tolower(substr(s, 3)); v = 0
    for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
    return v
  }
  function add(size, file,   n, lib, short) {
    n = hex(size)
    if (n == 0 || out ~ /^\.debug/ || out == "") return
    sub(/.*\//, "", file)
    lib = file; sub(/\(.*/, "", lib)
    if (file ~ /ltrans/) file = lib = "our sources (one object, link-time optimised)"
    else if (file == "dll") file = lib = "the linker (relocations)"
    else if (file ~ /\.res\)$/) file = lib = "resources (icon, version, manifest)"
    else if (lib == file) lib = "objects"
    short = out; sub(/\$.*/, "", short)
    bytes[file] += n; part[file, short] += n; sections[short] = 1; library[lib] += n
  }
  /^Linker script and memory map/ { mapped = 1; next }
  !mapped { next }
  /^[.][A-Za-z_]/ { out = $1; next }
  /^ [.*A-Za-z_$]/ {
    pending = 0
    if (NF >= 4 && $2 ~ /^0x/ && $3 ~ /^0x/) add($3, $4); else if (NF == 1) pending = 1
    next
  }
  pending && /^ +0x/ && NF >= 3 && $2 ~ /^0x/ { add($2, $3); pending = 0; next }
  { pending = 0 }
  END {
    printf "largest contributors (of the linker map):\n"
    n = 0
    for (f in bytes) order[++n] = f
    for (i = 2; i <= n; i++) for (j = i; j > 1 && bytes[order[j]] > bytes[order[j - 1]]; j--) {
      t = order[j]; order[j] = order[j - 1]; order[j - 1] = t }
    for (i = 1; i <= n && i <= count; i++) {
      f = order[i]; detail = ""
      for (s in sections) if ((f, s) in part && part[f, s] >= 512) detail = detail sprintf(" %s %.1f", s, part[f, s] / 1024)
      printf "  %7.1f KB  %s  (%s)\n", bytes[f] / 1024, f, substr(detail, 2)
    }
    line = ""
    m = 0
    for (l in library) lorder[++m] = l
    for (i = 2; i <= m; i++) for (j = i; j > 1 && library[lorder[j]] > library[lorder[j - 1]]; j--) {
      t = lorder[j]; lorder[j] = lorder[j - 1]; lorder[j - 1] = t }
    for (i = 1; i <= m; i++) line = line sprintf(", %s %.1f KB", lorder[i], library[lorder[i]] / 1024)
    printf "per library:%s\n", substr(line, 2)
  }' "$map"

# Our sources one by one: their objects' machine code and constants as compiled, before the link left
# out what is not called and optimised across them (so more than they finally take, but growth shows
# in the file it comes from).
find "$dir/src" -name '*.obj' \( -path '*/setup_core.dir/*' -o -path '*/setup.dir/*' -o -path '*/ui.dir/*' -o \
  -path '*/ui_win32.dir/*' -o -path '*/win.dir/*' \) | sort | xargs -r i686-w64-mingw32-size -A |
  awk -v count="$count" '
  / :$/ { name = $1; sub(/.*CMakeFiles\//, "", name); sub(/\.obj$/, "", name); sub(/^(setup_core|setup|ui|ui_win32|win)\.dir\//, "", name)
    sub(/^.*\.\.\//, "", name); next }
  $1 ~ /^[.](text|rdata|data|eh_frame)/ { bytes[name] += $2; total += $2 }
  END {
    n = 0
    for (f in bytes) order[++n] = f
    for (i = 2; i <= n; i++) for (j = i; j > 1 && bytes[order[j]] > bytes[order[j - 1]]; j--) {
      t = order[j]; order[j] = order[j - 1]; order[j - 1] = t }
    printf "our sources as compiled, before the link (%.1f KB in all):\n", total / 1024
    line = ""
    for (i = 1; i <= n && i <= 3 * count; i++) line = line sprintf(", %s %.1f", order[i], bytes[order[i]] / 1024)
    print "  " substr(line, 3) " KB"
  }' | fold -s -w 110 | sed '2,$s/^/  /'
