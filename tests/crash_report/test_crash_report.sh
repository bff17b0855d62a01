#!/usr/bin/env bash
# Usage: test_crash_report.sh path/to/marva_test_launch path/to/crashing_class
# Prints nothing and exits 0 when the crash was told as it should be; names
# what failed otherwise.
set -uo pipefail
launch=$1
exe=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- what the crashing class printed (first 40 lines):" >&2
  head -40 "$out" >&2
  exit 1
}

# Once as a build without AddressSanitizer's handler (the program's own
# handler then reports), once as the sanitized build runs.
for options in "handle_segv=0:detect_leaks=0" "detect_leaks=0"; do
  ASAN_OPTIONS=$options "$launch" "$exe" TestCrashesDeep >"$out" 2>&1
  status=$?
  [ "$status" -ne 0 ] || fail "$options: the crashing class passed"
  grep -q "overflowsItsStack" "$out" || fail "$options: the crash does not name the test function"
  if [ "$options" = "${options#handle_segv=0}" ]; then
    grep -qE "stack-overflow|Crashed with signal 11" "$out" || fail "$options: the crash does not name its cause"
  else
    grep -q "Crashed with signal 11; innermost frames:" "$out" || fail "$options: no signal and frames told"
    grep -q "deeper" "$out" || grep -q "crashing_class" "$out" || fail "$options: the frames do not show the recursion"
  fi
  # A bounded report: a few hundred lines at most, where a debugger's walk
  # of the whole stack printed tens of thousands.
  lines=$(wc -l <"$out")
  [ "$lines" -lt 600 ] || fail "$options: $lines lines printed"
  grep -q "=== Stack trace ===" "$out" && fail "$options: the debugger's stack trace ran"
done
exit 0
