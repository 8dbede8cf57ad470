#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Pimlet and runs every test, the end-to-end tests on
# an X server of their own (Xvfb) when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh test
cmake --preset default
cmake --build --preset default -j"$(nproc)"

if [ -z "${DISPLAY:-}" ]; then
  n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  export DISPLAY=":$n"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

# The sanitizer build, crash injection, soak and fuzzers first, so that the last word is the
# summary of the whole suite.
tools/test-reliability.sh
ctest --preset default -j"$(nproc)"
