#!/usr/bin/env bash
# The options of the real program: --help and --version print and end without a display, an
# unknown option or argument is named on standard error with status 2, and none opens a window.
# Without a display the game and --stats end with status 1 and one line that says what is missing.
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
# No display set, and a display no X server answers on (a number no socket is there for), of
# the tests' range where one is given: its last free one, as the X servers of the other tests
# take the first.
range_first=4000 range_last=4100
[ -z "${PIMLET_E2E_DISPLAYS:-}" ] || display_range
free_display=
for n in $(seq "$range_last" -1 "$range_first"); do
  display_taken "$n" || { free_display=":$n"; break; }
done
[ -n "$free_display" ] || fail "no display number free of $range_first to $range_last"
for case in "none|DISPLAY is not set|" "none|DISPLAY is not set|--stats" \
  "$free_display|no X server answers on the display $free_display|"; do
  IFS='|' read -r display said option <<<"$case"
  status=0
  if [ "$display" = none ]; then
    run $option || status=$?
  else
    env -u WAYLAND_DISPLAY DISPLAY="$display" QT_QPA_PLATFORM=xcb "$binary" $option >"$out" 2>"$err" ||
      status=$?
  fi
  [ "$status" -eq 1 ] || fail "display $display $option: status $status, not 1: $(cat "$err")"
  [ "$(wc -l <"$err")" -eq 1 ] || fail "display $display $option: not one line: $(cat "$err")"
  grep -q "$said" "$err" || fail "display $display $option: '$said' not said: $(cat "$err")"
  grep -q "desktop session" "$err" || fail "display $display $option: no hint how to start: $(cat "$err")"
  [ ! -s "$out" ] || fail "display $display $option wrote to standard output: $(cat "$out")"
done
echo "PASS: --help and --version print without a display; unknown options end with status 2;" \
  "no display ends with status 1 and one line"
