#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the game alone (no tests) and starts it in the play
# folder, which holds what the game reads from its working directory: the pictures and the
# ranking file.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh play
cmake --preset package
cmake --build --preset package -j"$(nproc)"

mkdir -p play
for picture in assets/pic*.gif; do
  cp -n "$picture" play/ 2>/dev/null || true
done
cd play
exec ../build/package/src/pimlet
