#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Pimlet and starts it in the play folder, which
# holds what the game reads from its working directory: the pictures and the ranking file.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake --preset default
cmake --build --preset default -j"$(nproc)" --target pimlet

mkdir -p play
for picture in assets/pic*.gif; do
  cp -n "$picture" play/ 2>/dev/null || true
done
cd play
exec ../build/default/src/pimlet
