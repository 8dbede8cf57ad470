#!/usr/bin/env bash
# Starting the game again in the folder where it runs hands over to the running game, under a
# real window manager that minimises any window on request (xfwm4): the second process ends at
# once with status 0, and the running game comes to the front, its minimised windows back and
# the keys on the strip; pimlet --stats
# opens the running game's statistics window; a start in another folder is a game of its own.
# First without a session bus (a lock file and a socket), then on a session bus of the test's
# own (dbus-daemon), where the game in its data folder owns the desktop id.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2

for tool in xfwm4 xev dbus-daemon; do
  command -v $tool >/dev/null || {
    echo "SKIP: $tool is needed"
    exit 77
  }
done

runtime=$(mktemp -d)
chmod 700 "$runtime"
at_exit "rm -rf '$runtime'"
export XDG_RUNTIME_DIR=$runtime

iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
minimise() {
  xdotool windowminimize "$1"
  for _ in $(seq 50); do iconic "$1" && return 0; sleep 0.05; done
  fail "$2 did not minimise"
}
# A program of the player's own has the keys, as when the game is started from a terminal.
# Each call's program has a name of its own: the window looked for is the one just opened, not
# one of a call before, which lives on.
others=0
other_program_active() {
  others=$((others + 1))
  xev -name "pimlet-test-other-$others" >/dev/null 2>&1 &
  at_exit "kill $!"
  local other
  other=$(find_window 5 --onlyvisible --name "^pimlet-test-other-$others\$") ||
    fail "the other program did not open"
  xdotool windowactivate --sync "$other" 2>/dev/null || xdotool windowfocus "$other"
  for _ in $(seq 50); do [ "$(xdotool getwindowfocus)" = "$other" ] && return 0; sleep 0.05; done
  fail "the other program did not take the keys"
}
# start_again FOLDER [OPTION]: a start in FOLDER that must hand over and end at once, 0.
start_again() {
  local status=0 begun=$SECONDS
  (cd "$1" && timeout 10 "$binary" ${2:-} >"$1/again.out" 2>"$1/again.err") || status=$?
  [ "$status" -eq 0 ] || fail "the start again ended with status $status: $(cat "$1/again.err")"
  # At once: a few hundredths of a second here, with room for a loaded machine.
  [ $((SECONDS - begun)) -le 5 ] || fail "the start again took $((SECONDS - begun)) s"
}
expect_back() {
  local w
  for w in "$@"; do
    for _ in $(seq 50); do ! iconic "$w" && viewable "$w" && break; sleep 0.05; done
    iconic "$w" && fail "window $w is still minimised after the start again"
    viewable "$w" || fail "window $w is not on the screen after the start again"
  done
  for _ in $(seq 60); do [ "$(xdotool getwindowfocus)" = "$main_window" ] && return 0; sleep 0.05; done
  fail "after the start again the keys are on $(xdotool getwindowfocus), not on the strip"
}
pimlet_windows() { xdotool search --onlyvisible --class '^pimlet$' 2>/dev/null || true; }

# One trial: the game in FOLDER (its files copied there), handed over to twice.
trial() {
  local what=$1
  focus_main
  xdotool key F7
  keyboard=$(game_window '^キーボード$' 5) || fail "F7 did not show the keyboard"
  other_program_active
  minimise "$keyboard" "the keyboard"
  minimise "$main_window" "the strip"
  start_again "$play"
  expect_back "$main_window" "$keyboard"
  [ "$(pimlet_windows | wc -l)" -eq 2 ] || fail "$what: the start again opened windows of its own"
  # F5 hides everything; a start again brings it all back, as F5 does.
  xdotool key F5
  for _ in $(seq 50); do viewable "$keyboard" || break; sleep 0.05; done
  viewable "$keyboard" && fail "$what: F5 left the keyboard on the screen"
  other_program_active
  start_again "$play"
  expect_back "$main_window" "$keyboard"
  eval "$(geometry_of "$main_window")"
  [ "$WIDTH" -gt 100 ] || fail "$what: the strip is still the hidden square ($WIDTH wide)"
  # --stats: the statistics window of the running game.
  start_again "$play" --stats
  local stats
  stats=$(find_window 5 --onlyvisible --name '^統計$') ||
    fail "$what: pimlet --stats opened no statistics window"
  [ "$(xdotool getwindowpid "$stats")" = "$game_pid" ] ||
    fail "$what: the statistics window is not the running game's"
  kill -0 "$game_pid" || fail "$what: the running game ended"
  echo "$what: handed over twice and --stats, the windows back, the keys on the strip"
}

start_x_server
start_window_manager xfwm4
start_game "$binary" "$source_dir"/assets/*.gif
trial "without a session bus"

# A start in another folder is a game of its own, as two copies in one folder would be.
elsewhere=$(mktemp -d)
at_exit "rm -rf '$elsewhere'"
cp "$source_dir"/assets/*.gif "$elsewhere/"
(cd "$elsewhere" && exec "$binary" >/dev/null 2>&1) &
second=$!
at_exit "kill $second"
strip=$(find_window 10 --all --onlyvisible --pid "$second" --name '^Form1$') || strip=""
kill -0 "$second" || fail "the game in another folder did not start"
[ -n "$strip" ] && [ "$strip" != "$main_window" ] ||
  fail "the game in another folder shows no strip of its own"
kill "$second" "$game_pid"
wait_for_exit "$second" 3 || fail "the game in another folder did not end"
wait_for_exit "$game_pid" 3 || fail "the first game did not end"
# xdotool's search gives up on a window that goes while it looks: none of theirs is left.
for _ in $(seq 50); do [ -z "$(pimlet_windows)" ] && break; sleep 0.1; done
[ -z "$(pimlet_windows)" ] || fail "the windows of the ended games stay on the screen"
echo "another folder: a game of its own"

# On a session bus: the game in its data folder (started in an empty folder) owns the desktop
# id, and later starts hand over through it.
bus=$(mktemp -d)
at_exit "rm -rf '$bus'"
dbus-daemon --session --nofork --address="unix:path=$bus/socket" >/dev/null 2>&1 &
at_exit "kill $!"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$bus/socket
for _ in $(seq 100); do [ -S "$bus/socket" ] && break; sleep 0.05; done
export HOME=$bus XDG_DATA_HOME=$bus/data
start_game "$binary"
owner=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.pimlet.Pimlet 2>&1 | awk '/uint32/ {print $2}')
[ "$owner" = "$game_pid" ] || fail "org.pimlet.Pimlet is not the game's on the bus: '$owner'"
trial "on a session bus"
echo "PASS: a start again hands over to the running game, without a bus and on the session bus"
