#!/usr/bin/env bash
# Builds everything in each build the README names, with GCC and with clang, and fails on
# any warning: a newcomer's first build shows none. The test build (GCC, RelWithDebInfo) is
# the test command's own; these are the others. Each keeps its folder, so a second run only
# builds what changed. JOBS sets how many compile at once (default: one per core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh" --test --clang
for build in "gcc g++ Release" "clang clang++ Release" "clang clang++ RelWithDebInfo"; do
  read -r name compiler type <<<"$build"
  folder="$root/build-warnings-$name-${type,,}"
  echo "warnings check: $compiler, $type ($folder)"
  CXX="$compiler" cmake -S "$root" -B "$folder" -DCMAKE_BUILD_TYPE="$type" -DKESTRAVA_WERROR=ON >/dev/null
  cmake --build "$folder" -j"${JOBS:-$(nproc)}" >"$folder/build.log" 2>&1 || {
    grep -E -A8 'error|warning' "$folder/build.log" | head -60 >&2
    echo "warnings check: $compiler $type does not build without warnings (all of it in $folder/build.log)" >&2
    exit 1
  }
done
echo "warnings check: GCC and clang build Release and RelWithDebInfo without a warning"
