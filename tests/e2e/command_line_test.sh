#!/usr/bin/env bash
# The options of the real program: --help and --version print and end without a display, an
# unknown option or argument is named on standard error with status 2, and none opens a window.
source "$(dirname "$0")/lib.sh"
binary=$1

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
# No display at all, and a platform that would need one: a program that opened a window here
# would fail instead of printing.
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$binary" "$@" >"$out" 2>"$err"; }

status=0
run --help || status=$?
[ "$status" -eq 0 ] || fail "--help ended with status $status: $(cat "$err")"
grep -q '^Usage: pimlet' "$out" || fail "--help printed no usage: $(cat "$out")"
for option in --help --version; do
  grep -q -- "^  $option " "$out" || fail "--help does not list $option"
done
[ ! -s "$err" ] || fail "--help wrote to standard error: $(cat "$err")"

status=0
run --version || status=$?
[ "$status" -eq 0 ] || fail "--version ended with status $status"
grep -Eqx 'pimlet [0-9]+\.[0-9]+\.[0-9]+' "$out" || fail "--version printed: $(cat "$out")"

for bad in --bogus -h stray; do
  status=0
  run "$bad" || status=$?
  [ "$status" -eq 2 ] || fail "$bad ended with status $status, not 2"
  grep -q -- "'$bad'" "$err" || fail "$bad is not named on standard error: $(cat "$err")"
  grep -q -- "--help" "$err" || fail "the message for $bad does not point to --help"
  [ ! -s "$out" ] || fail "$bad wrote to standard output: $(cat "$out")"
done
echo "PASS: --help and --version print without a display; unknown options end with status 2"
