#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 600), starting from
# the test fixtures. Crashes, hangs and leaks land in fuzz/findings/ as files to replay:
#   build-fuzz/fuzz/fuzz_picture fuzz/findings/picture/crash-...
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
shift || true
targets=("${@:-track picture}")
apt_missing=()
for package in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || apt_missing+=("$package")
done
if ((${#apt_missing[@]})); then apt-get install -y -qq --no-install-recommends "${apt_missing[@]}"; fi
CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAVA_FUZZ=ON \
  -DKESTRAVA_TESTS=OFF -DKESTRAVA_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build-fuzz" -j"$(nproc)" --target $(printf 'fuzz_%s ' ${targets[*]})
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/tests/sanitizer-suppressions.txt"
for target in ${targets[*]}; do
  corpus="$root/build-fuzz/corpus/$target"
  findings="$root/fuzz/findings/$target"
  mkdir -p "$corpus" "$findings"
  case "$target" in
    track) seeds="$root/tests/fixtures/audio" ;;
    picture) seeds="$root/tests/fixtures/pictures" ;;
    movie) seeds="$root/tests/fixtures/movie" ;;
  esac
  echo "== fuzz_$target for ${seconds}s"
  "$root/build-fuzz/fuzz/fuzz_$target" "$corpus" "$seeds" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=262144 -artifact_prefix="$findings/" -print_final_stats=1 2>&1 | tail -n 25
done
