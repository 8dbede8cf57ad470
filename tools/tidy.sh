#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every source of src/ and tests/ in a
# build's compile commands, by default those of the preset "default", which must be built
# first (the shell's sources include what moc makes there). Any finding fails.
#   tools/tidy.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
[ -e "$build/compile_commands.json" ] || {
  echo "$0: no $build/compile_commands.json: configure and build that folder first" >&2
  exit 2
}
# The sources as the compile commands name them: under the source folder the build was
# configured from, not what the build generates inside it.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
files=$(python3 -c 'import re, sys; print("^" + re.escape(sys.argv[1]) + "/(src|tests)/")' "$source_dir")
count=$(python3 -c 'import json, re, sys; print(sum(1 for e in json.load(open(sys.argv[1])) if re.search(sys.argv[2], e["file"])))' \
  "$build/compile_commands.json" "$files")

log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$SECONDS
# The compile commands are GCC's: clang passes over the warning options it does not know.
if ! run-clang-tidy -quiet -j"$(nproc)" -p "$build" -extra-arg=-Wno-unknown-warning-option \
  "$files" >"$log" 2>&1; then
  # The findings and what led to them, without colours, the commands run and clang's counts.
  sed 's/\x1b\[[0-9;]*m//g' "$log" |
    grep -Ev '^(clang-tidy(-[0-9]+)? |[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$)' >&2
  echo "FAIL: clang-tidy has findings in src/ or tests/ (.clang-tidy lists the checks)" >&2
  exit 1
fi
echo "PASS: clang-tidy: $count files of src/ and tests/, no finding ($((SECONDS - start)) s)"
