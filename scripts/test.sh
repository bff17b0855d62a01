#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, as CI does. The
# program's code and the test support are built with AddressSanitizer and
# UndefinedBehaviorSanitizer; the tests' own files are not
# (-DMARVA_SANITIZE_TESTS=OFF: about a third of their compile time). The
# units of each folder are compiled in batches (-DMARVA_UNITY=ON), which
# halves the build's processor time; scripts/check-batch-names.sh keeps their
# file-scope names apart. MARVA_UNITY=OFF or MARVA_SANITIZE_TESTS=ON in the
# environment turn either off, e.g. to have the sanitizers look at a test's
# own code.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD=build/test
source scripts/ccache-env.sh
cmake -S . -B "$BUILD" -G Ninja "${MARVA_LAUNCHER[@]}" -DCMAKE_BUILD_TYPE=Debug -DMARVA_SANITIZE=ON -DMARVA_BUILD_TESTS=ON -DMARVA_UNITY="${MARVA_UNITY:-ON}" \
  -DMARVA_SANITIZE_TESTS="${MARVA_SANITIZE_TESTS:-OFF}" >/dev/null
cmake --build "$BUILD" -- -j"$(nproc)" | grep -vE '^\[[0-9]+/[0-9]+\]' || true
# The build must have succeeded (grep above hides progress lines only).
cmake --build "$BUILD" >/dev/null
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)"
