#!/usr/bin/env bash
# Checks that every C++ file under src/, tests/, bench/ and fuzz/ is laid out
# as .clang-format says; with --fix, formats them in place instead (the build's
# `format` target runs that). Then it names the file-scope names two files
# of a folder both define (scripts/check-batch-names.sh): CI's batched build
# compiles such files on their own, which costs time; rename them.
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
mapfile -d '' files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ "${1:-}" = "--fix" ]; then
  "$CLANG_FORMAT" -i "${files[@]}"
  exit 0
fi
# One run over all files; each unformatted one is named in "file:line:col: error".
mapfile -t unformatted < <("$CLANG_FORMAT" --dry-run --Werror "${files[@]}" 2>&1 |
  sed -nE 's/^([^:]+):[0-9]+:[0-9]+: error:.*/\1/p' | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "These files are not formatted with .clang-format:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "Format them with: cmake --build <build folder> --target format  (or: bash scripts/check-format.sh --fix)" >&2
  exit 1
fi
bash scripts/check-batch-names.sh || true
