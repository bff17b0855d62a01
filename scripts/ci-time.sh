#!/usr/bin/env bash
# Times a cold CI run: clones the committed HEAD into a temporary folder, runs
# `bash .ci/run` there (as CI does, with CI=true) and prints the wall time.
# Uncommitted changes are not part of the run.
#   bash scripts/ci-time.sh          all cores
#   bash scripts/ci-time.sh 0,1      restricted to the given cores (taskset list)
# The run's output goes to ci-run.log in the temporary folder, which is kept
# only when the run fails (or with KEEP=1).
set -euo pipefail
cd "$(dirname "$0")/.."
cores="${1:-}"
commit=$(git rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/marva-ci-time.XXXXXX")
git clone -q --no-checkout . "$work/src"
git -C "$work/src" checkout -q --detach "$commit"

runner=()
label="all $(nproc) cores"
if [ -n "$cores" ]; then
  runner=(taskset -c "$cores")
  label="cores $cores"
fi

echo "ci-time: cold run of $(git rev-parse --short "$commit") in $work/src on $label"
start=$(date +%s)
status=0
(cd "$work/src" && CI=true "${runner[@]}" bash .ci/run </dev/null) >"$work/ci-run.log" 2>&1 || status=$?
end=$(date +%s)
elapsed=$((end - start))
tail -n 5 "$work/ci-run.log"
printf 'ci-time: %d s (%dm%02ds) on %s, exit status %d\n' "$elapsed" $((elapsed / 60)) $((elapsed % 60)) "$label" "$status"
if [ "$status" -ne 0 ] || [ "${KEEP:-0}" = 1 ]; then
  echo "ci-time: the run's output is in $work/ci-run.log"
else
  rm -rf "$work"
fi
exit "$status"
