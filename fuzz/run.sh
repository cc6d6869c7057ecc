#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan + UBSan) and runs each named target for SECONDS
# (default 600), one after another, starting from the test fixtures:
#   bash fuzz/run.sh 600 track flac vorbis opus wav picture mask movie replay records
#   bash fuzz/run.sh 0 ...    # only replays the seeds (a quick check that nothing breaks)
# Crashes, hangs and leaks land in fuzz/findings/TARGET/ as files to replay:
#   build-fuzz/fuzz/fuzz_picture fuzz/findings/picture/crash-...
# Each run's log is build-fuzz/TARGET.log; the corpus grows in build-fuzz/corpus/TARGET.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(track flac vorbis opus wav picture mask movie replay records)
build="$root/build-fuzz"
if ! command -v clang++ >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  echo "fuzz/run.sh needs clang and libFuzzer: apt-get install clang libclang-rt-14-dev" >&2
  exit 1
fi
(cd "$root" && cmake --preset fuzz >/dev/null)
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1

# Each target takes a few parameter bytes before the file (see its source); the seeds
# get plain ones (fuzz/seed-prefixes.txt), so the mutator starts from files the loaders accept.
prefix() {
  local hex
  hex="$(awk -v target="$1" '$1 == target { print $2 }' "$root/fuzz/seed-prefixes.txt")"
  printf "$(sed 's/../\\x&/g' <<<"$hex")"
}
seed_files() {
  local audio="$root/tests/fixtures/audio"
  case "$1" in
    track) echo "$audio"/*.mp3 ;;
    flac) echo "$audio"/*.flac ;;
    vorbis) echo "$audio"/*.ogg "$audio/vorbis_named_mp3.mp3" ;;
    opus) echo "$audio"/*.opus ;;
    wav) echo "$audio"/*.wav "$audio/wav_named_mp3.mp3" ;;
    picture | mask) echo "$root"/tests/fixtures/pictures/* ;;
    movie) echo "$root"/tests/fixtures/movie/* ;;
    replay) echo "$root"/tests/fixtures/replay/* ;;
    records) echo "$root"/tests/fixtures/records/* ;;
  esac
}

failed=()
for target in "${targets[@]}"; do
  seeds="$build/seeds/$target"
  corpus="$build/corpus/$target"
  findings="$root/fuzz/findings/$target"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus" "$findings"
  for file in $(seed_files "$target"); do
    { prefix "$target"; cat "$file"; } >"$seeds/$(basename "$file")"
  done
  log="$build/$target.log"
  if ((seconds > 0)); then
    echo "== fuzz_$target for ${seconds}s (log: $log)"
    run=(-max_total_time="$seconds" "$corpus" "$seeds")
  else
    echo "== fuzz_$target: replaying its seeds"
    run=(-runs=0 "$seeds")
  fi
  # The loaders name every refused file on stderr; the fuzzer's own report still shows.
  status=0
  "$build/fuzz/fuzz_$target" "${run[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
    -close_fd_mask=2 -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1 || status=$?
  grep -E '^(#[0-9]+[[:space:]]+(DONE|INITED)|stat::|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)' "$log" || true
  if ((status != 0)); then
    echo "fuzz_$target failed ($status): see $log"
    failed+=("$target")
  fi
done
if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  exit 1
fi
