#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. MARVA_UNITY=1 in the
# environment compiles the units of each folder in batches (-DMARVA_UNITY=ON),
# which halves the build's processor time; scripts/check-batch-names.sh keeps
# their file-scope names apart. It stays off until the whole suite has passed
# on a batched build of the full tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD=build/test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMARVA_SANITIZE=ON -DMARVA_BUILD_TESTS=ON -DMARVA_UNITY="${MARVA_UNITY:-OFF}" >/dev/null
cmake --build "$BUILD" -- -j"$(nproc)" | grep -vE '^\[[0-9]+/[0-9]+\]' || true
# The build must have succeeded (grep above hides progress lines only).
cmake --build "$BUILD" >/dev/null
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)"
