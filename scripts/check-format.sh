#!/usr/bin/env bash
# Fails when a C++ file strays from .clang-format; `--fix` formats them instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "Unformatted code: run 'bash scripts/check-format.sh --fix'." >&2
  exit 1
fi
