# shellcheck shell=bash
# Sourced by both kill tests (kill-test.sh, kill-test-windows.sh): where a shipped file goes, whether a
# file is a shipped one whole, and the checks every kill is followed by. The caller sets files, size,
# want (by name), source_dir, install_dir, windows_dir, and counts in checked and violations.
# shellcheck disable=SC2154  # those are the caller's

target_of() { [[ $1 == uninst1.exe ]] && echo "$windows_dir/$1" || echo "$install_dir/$1"; }
whole() { [[ -f $2 && $(stat -c %s "$2") -eq ${size[$1]} && $(sha256sum "$2" | cut -d' ' -f1) == "${want[$1]}" ]]; }

# check_after_kill K DELAY: every shipped file whole in the source or at its target, neither changed
# nor partial under its own name.
check_after_kill() {
  local k=$1 delay=$2 f target in_source in_target
  for f in "${files[@]}"; do
    checked=$((checked + 1))
    target=$(target_of "$f")
    in_source=0 in_target=0
    whole "$f" "$source_dir/$f" && in_source=1
    whole "$f" "$target" && in_target=1
    if [[ -e $source_dir/$f && $in_source == 0 ]]; then
      echo "VIOLATION kill $k (${delay}s): the source of $f was changed"; violations=$((violations + 1))
    fi
    if [[ -e $target && $in_target == 0 ]]; then
      echo "VIOLATION kill $k (${delay}s): a partial $f under its product name"; violations=$((violations + 1))
    fi
    if ((in_source == 0 && in_target == 0)); then
      echo "VIOLATION kill $k (${delay}s): $f is whole nowhere"; violations=$((violations + 1))
    fi
  done
}
