#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, as many at once as there
# are cores; then proves the run wrote nothing outside the build and temporary folders.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh" --test
bash "$root/scripts/check-format.sh"
# The build folders and their options are the presets in CMakePresets.json.
(cd "$root" && cmake --preset test >/dev/null)
cmake --build "$root/build-test" -j"$(nproc)"
listing="$(mktemp)"
bash "$root/scripts/leftover-check.sh" list "$listing"
# Whatever the tests' outcome, the check runs, and its failure fails the run.
finish() {
  local status=$?
  bash "$root/scripts/leftover-check.sh" compare "$listing" || status=1
  rm -f "$listing"
  exit "$status"
}
trap finish EXIT
cd "$root/build-test"
ctest --output-on-failure --timeout 600 -j"$(nproc)"
# The unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
bash "$root/scripts/test-sanitizers.sh"
# The other builds the README names, with GCC and clang: no warnings in any of them.
bash "$root/scripts/check-warnings.sh"
