#!/usr/bin/env bash
# Every end of the program is one end: SIGTERM and SIGHUP (the session ends) 10 ms after the
# last letter still keep the game in the history, SIGINT (Ctrl+C) 10 ms after the Enter of a
# name still stores the name, and each ends the game by its signal. A standard error whose
# reader has gone (pimlet 2>&1 | head -1) ends nothing: the warnings are lost, not the game.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2
here=$(dirname "$0")

# The games in the play folder's history, read without making a file where there is none.
games_stored() {
  [ -f "$play/pimlet.sqlite" ] || {
    echo 0
    return
  }
  /usr/bin/python3 -c '
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
print(db.execute("SELECT count(*) FROM games").fetchone()[0])' "$play/pimlet.sqlite"
}

ended_by() {
  local name=$1 number=$2 status=0
  wait_for_exit "$game_pid" 5 || fail "$name did not end the game"
  wait "$game_pid" || status=$?
  [ "$status" -eq $((128 + number)) ] ||
    fail "after $name the game ended with status $status, not by the signal"
}

for end in SIGTERM:15 SIGHUP:1; do
  name=${end%:*}
  start_game "$binary" "$source_dir"/assets/*.gif
  start_play_with_keyboard
  typed=$(/usr/bin/python3 "$here/signal_game.py" "$keyboard" "$main_window" "$game_pid" "$name") ||
    fail "$typed"
  ended_by "$name" "${end#*:}"
  [ "$(games_stored)" -eq 1 ] || fail "$name 10 ms after the last letter: the game was not kept"
  rm -rf "$play"
done

start_game "$binary" "$source_dir"/assets/*.gif
start_play_with_keyboard
typed=$(/usr/bin/python3 "$here/play_game.py" "$keyboard" "$main_window" 51) || fail "$typed"
find_window 5 --onlyvisible --name '^成績$' >/dev/null ||
  fail "no results window after the 51st letter"
wait_for_name_entry
xdotool type --delay 40 Interrupted
xdotool key Return
sleep 0.01
kill -INT "$game_pid"
ended_by SIGINT 2
first=$(head -n 1 "$play/pimlet.log" | tr -d '\r')
[[ $first =~ ^[0-9]{4}\ [0-9:]{8}\ [0-9]{3}\ [0-9]{2}\ Interrupted$ ]] ||
  fail "SIGINT 10 ms after the Enter: the first line is '$first'"
[ "$(games_stored)" -eq 1 ] || fail "SIGINT 10 ms after the Enter: the game was not kept"
rm -rf "$play"

# Standard error a pipe whose reader has gone before the game starts; with no runtime folder
# the toolkit warns at once, and a folder in the history's place makes the history warn after
# the game.
[ -n "${own_display:-}" ] || start_x_server
play=$(mktemp -d)
at_exit "rm -rf '$play'"
cp "$source_dir"/assets/*.gif "$play/"
mkdir "$play/pimlet.sqlite"
(cd "$play" && exec env -u XDG_RUNTIME_DIR /usr/bin/python3 -c '
import os, signal, sys
reader, writer = os.pipe()
os.close(reader)
os.dup2(writer, 2)
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' "$binary" >"$play/stdout.txt") &
game_pid=$!
at_exit "kill $game_pid"
main_window=$(game_window '^Form1$' 10) ||
  fail "with standard error a broken pipe the strip did not show"
start_play_with_keyboard
typed=$(/usr/bin/python3 "$here/play_game.py" "$keyboard" "$main_window" 51) || fail "$typed"
find_window 5 --onlyvisible --name '^成績$' >/dev/null ||
  fail "with standard error a broken pipe: no results window"
wait_for_name_entry
kill -0 "$game_pid" 2>/dev/null || fail "the history's warning into a broken pipe ended the game"
xdotool type --delay 40 Piped
xdotool key Return
sleep 2.5
xdotool key alt+F4
wait_for_exit "$game_pid" 5 || fail "Alt+F4 did not end the game"
status=0
wait "$game_pid" || status=$?
[ "$status" -eq 0 ] || fail "with standard error a broken pipe the game ended with status $status"
first=$(head -n 1 "$play/pimlet.log" | tr -d '\r')
[[ $first =~ \ Piped$ ]] || fail "with standard error a broken pipe the name was not stored: '$first'"
echo "PASS: SIGTERM and SIGHUP after the last letter, SIGINT after the Enter, a broken pipe"
