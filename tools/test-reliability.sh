#!/usr/bin/env bash
# The reliability checks in their CI sizes (docs/reliability.md gives the full ones):
#  1. every unit, shell and reliability test built with AddressSanitizer and
#     UndefinedBehaviorSanitizer: crash injection (300 kills of the ranking's writes, 300 of the
#     history's), two copies killed at random (200 rounds), full and read-only disks, special
#     ranking files, and the whole soak (41 hours of virtual time, as in the full run);
#  2. the fuzz targets (clang, libFuzzer): their corpus replayed, then a short run of each.
# PIMLET_FUZZ_SECONDS sets the length of each short fuzz run (default 45).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
fuzz_seconds="${PIMLET_FUZZ_SECONDS:-45}"

cmake --preset sanitize
cmake --build --preset sanitize -j"$jobs"
# The end-to-end tests drive the real program and the installed package under an X server
# with waits measured in real time: the sanitizers only make them slower and they exercise no
# code that the unit and shell tests leave out, so they run once, in the default build.
ctest --preset sanitize -j"$jobs" -LE e2e

cmake --preset fuzz
cmake --build --preset fuzz -j"$jobs"
for target in rank_file_fuzzer name_entry_fuzzer; do
  fuzzer="build/fuzz/fuzz/$target"
  corpus="fuzz/corpus/$target"
  echo "== $target: replaying $corpus"
  "$fuzzer" -runs=0 "$corpus"
  # New inputs go to a scratch folder, so that the repository's corpus stays as committed.
  found="$(mktemp -d)"
  log="$(mktemp)"
  echo "== $target: fuzzing for $fuzz_seconds s"
  status=0
  "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=1 -artifact_prefix="$found/" \
    "$found" "$corpus" >"$log" 2>&1 || status=$?
  tail -n 14 "$log"
  rm -f "$log"
  if [ "$status" -ne 0 ]; then
    echo "FAIL: $target found a fault; the input is in $found" >&2
    exit "$status"
  fi
  rm -rf "$found"
done
