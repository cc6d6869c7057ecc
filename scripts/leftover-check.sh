#!/usr/bin/env bash
# Proves a test run kept to the build folders and the system's temporary folder:
#   leftover-check.sh list LISTING     before the run
#   leftover-check.sh compare LISTING  after it; fails, naming them, if any file appeared,
#                                      changed or went
# It looks at the checkout (without its build* folders and .git), the folder beside it (names
# only: other checkouts may live there) and the player's own data folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
parent="$(dirname "$root")"

listing() {
  find "$root" -mindepth 1 \( -path "$root/build*" -o -path "$root/.git" \) -prune -o \
    \( -type f -printf 'checkout: %P (%s bytes, modified %T@)\n' \) -o -printf 'checkout: %P/\n'
  find "$parent" -mindepth 1 -maxdepth 1 ! -path "$root" -printf 'beside it: %f\n'
  local data="${XDG_DATA_HOME:-${HOME:-/nonexistent}/.local/share}/kestrava"
  if [ -d "$data" ]; then
    find "$data" -mindepth 1 \( -type f -printf "$data/%P (%s bytes, modified %T@)\n" \) -o \
      -printf "$data/%P/\n"
  fi
}

case "${1:-}" in
  list) listing | LC_ALL=C sort >"$2" ;;
  compare)
    changes="$(listing | LC_ALL=C sort | LC_ALL=C diff "$2" - | grep '^[<>]' || true)"
    if [ -z "$changes" ]; then
      echo "leftover check: the test run left nothing outside the build and temporary folders"
      exit 0
    fi
    echo "leftover check: FAILED: the test run wrote outside the build and temporary folders" \
      "(< before, > after):"
    echo "$changes"
    exit 1
    ;;
  *)
    echo "usage: leftover-check.sh list|compare LISTING" >&2
    exit 2
    ;;
esac
