#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Pimlet and runs every test, also those of the
# Windows build under wine. The end-to-end tests start X servers of their own (Xvfb), whether or
# not there is a display.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh test
# Every build below fails on a compiler warning (the game's, its tests', the Windows build's),
# also in a build folder configured before without.
export PIMLET_WERROR=ON
cmake --preset default
cmake --build --preset default -j"$(nproc)"
# The checks of .clang-tidy over src/ and tests/, with the compile commands of that build.
tools/tidy.sh

# The game alone as a distribution builds and packages it.
tools/check-package.sh

# The Windows build (Qt's base and SQLite cross-built once from Debian's sources and kept in
# build/windows/deps, then the game and its zip) and its tests under wine: the toolkit-neutral
# ones, the shell's under the windows platform on an X server of their own, and one whole game
# of the zip. The X server does not reset when its last client leaves (-noreset): a test that
# starts in that moment would find no server.
tools/build-windows.sh
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" ctest --preset windows -j"$(nproc)"

# The sanitizer build, crash injection, soak and fuzzers first, so that the last word is the
# summary of the whole suite.
tools/test-reliability.sh
ctest --preset default -j"$(nproc)"
