#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the folder that
# holds dat/ and PlayList/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset play >/dev/null)
cmake --build "$root/build" --target kestrava -j"$(nproc)"
cd "$root"
exec "$root/build/kestrava"
