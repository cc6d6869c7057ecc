#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) and
# runs them: a memory error, undefined behaviour or a leak in our code fails its test.
# The fuzz targets replay their seeds and the inputs that once failed (fuzz/CMakeLists.txt).
# Leaks inside system libraries are listed, each with its reason, in tests/sanitizer/lsan.supp.
# The end-to-end tests and the benchmarks are left to the normal build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-asan"
(cd "$root" && cmake --preset asan >/dev/null)
# Everything, so every test program CTest lists is there (the tools and the game cost little more).
cmake --build "$build" -j"$(nproc)"
# GCC 12's runtime can mistake a malloc'd block in dynamic TLS (Mesa's, loaded at run time) for an
# old glibc header and crash its leak tracer at exit ("Tracer caught signal 11"), now and then.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure --timeout 900 -j"$(nproc)" -E '^e2e_'
