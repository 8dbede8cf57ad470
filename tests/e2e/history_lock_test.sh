#!/usr/bin/env bash
# Another program holds the history's database locked through a whole game. The game still
# answers at once after the last letter (the name entry goes with the Enter), keeps the game,
# and stores it once the lock is gone.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2
here=$(dirname "$0")

games_stored() {
  /usr/bin/python3 -c '
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
try:
    print(db.execute("SELECT count(*) FROM games").fetchone()[0])
except sqlite3.Error:
    print(0)' "$play/pimlet.sqlite"
}
visible_windows() {
  xdotool search --onlyvisible --class pimlet 2>/dev/null | sort
}
now_ms() {
  echo $(($(date +%s%N) / 1000000))
}

start_game "$binary" "$source_dir"/assets/*.gif
locks=$(mktemp -d)
at_exit "rm -rf '$locks'"
/usr/bin/python3 "$here/hold_history_lock.py" "$play/pimlet.sqlite" "$locks/ready" \
  "$locks/release" &
holder=$!
at_exit "touch '$locks/release'; kill $holder"
for _ in $(seq 100); do
  [ -f "$locks/ready" ] && break
  sleep 0.05
done
[ -f "$locks/ready" ] || fail "the other program took no lock"

start_play_with_keyboard
typed=$(/usr/bin/python3 "$here/play_game.py" "$keyboard" "$main_window" 51) || fail "$typed"
find_window 5 --onlyvisible --name '^成績$' >/dev/null ||
  fail "no results window after the 51st letter"
# The game is handed to the history 100 ms after the results; storing it waits for the lock.
sleep 0.3
wait_for_name_entry
xdotool type --delay 40 Locked
sleep 0.1
shown=$(visible_windows | wc -l)
start=$(now_ms)
xdotool key Return
answered=""
while [ $(($(now_ms) - start)) -lt 5000 ]; do
  if [ "$(visible_windows | wc -l)" -lt "$shown" ]; then
    answered=$(($(now_ms) - start))
    break
  fi
  sleep 0.005
done
[ -n "$answered" ] || fail "with the history locked the name entry did not go with the Enter"
echo "with the history locked, the name entry went $answered ms after the Enter"
# A timing goal belongs to the benchmarks; this catches a game that waits for the lock (3 s).
[ "$answered" -lt 1000 ] || fail "the game waited ${answered} ms for the locked history"
[ "$(games_stored)" -eq 0 ] || fail "a game was stored through the other program's lock"

touch "$locks/release"
wait "$holder" || fail "the other program could not let go of its lock"
for _ in $(seq 200); do
  [ "$(games_stored)" -eq 1 ] && break
  sleep 0.05
done
[ "$(games_stored)" -eq 1 ] || fail "the game kept was not stored once the lock was gone"
kill -0 "$game_pid" || fail "the game ended"
xdotool key alt+F4
wait_for_exit "$game_pid" 5 || fail "Alt+F4 did not end the game"
first=$(head -n 1 "$play/pimlet.log" | tr -d '\r')
[[ $first =~ \ Locked$ ]] || fail "the name was not stored: '$first'"
echo "PASS: the game answered with the history locked and stored the game once it was free"
