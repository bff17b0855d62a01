#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. MARVA_UNITY=ON in the
# environment compiles the units of each folder in batches (-DMARVA_UNITY=ON),
# which halves the build's processor time; scripts/check-batch-names.sh keeps
# their file-scope names apart. MARVA_SANITIZE_TESTS=OFF compiles the tests'
# own files without the sanitizers (the program's code and the test support
# keep them), about a third of their compile time. CI keeps batches off and
# the tests sanitized until the whole suite has passed on the full tree built
# that way.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD=build/test
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMARVA_SANITIZE=ON -DMARVA_BUILD_TESTS=ON -DMARVA_UNITY="${MARVA_UNITY:-OFF}" \
  -DMARVA_SANITIZE_TESTS="${MARVA_SANITIZE_TESTS:-ON}" >/dev/null
cmake --build "$BUILD" -- -j"$(nproc)" | grep -vE '^\[[0-9]+/[0-9]+\]' || true
# The build must have succeeded (grep above hides progress lines only).
cmake --build "$BUILD" >/dev/null
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)"
