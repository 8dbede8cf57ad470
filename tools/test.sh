#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Pimlet and runs every test. The end-to-end tests
# start X servers of their own (Xvfb), whether or not there is a display.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh test
cmake --preset default
cmake --build --preset default -j"$(nproc)"

# The game alone as a distribution builds and packages it.
tools/check-package.sh

# The sanitizer build, crash injection, soak and fuzzers first, so that the last word is the
# summary of the whole suite.
tools/test-reliability.sh
ctest --preset default -j"$(nproc)"
