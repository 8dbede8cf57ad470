#!/usr/bin/env bash
# A name confirmed with Enter is written up to 2 s later. The game ended a moment after Enter,
# by the end of the session (SIGTERM) or by Alt+F4, must still store it, and end as it would
# have: by the signal, or at once with status 0.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2

# Plays a whole game to the name entry, types the name and confirms it with Enter.
play_to_the_name() {
  start_game "$binary" "$source_dir"/assets/*.gif
  start_play_with_keyboard
  typed=$(/usr/bin/python3 "$(dirname "$0")/play_game.py" "$keyboard" "$main_window" 51) || fail "$typed"
  find_window 5 --onlyvisible --name '^成績$' >/dev/null ||
    fail "no results window after the 51st letter"
  wait_for_name_entry
  xdotool type --delay 40 "$1"
  xdotool key Return
}

stored_first() {
  [ -f "$play/pimlet.log" ] || fail "$1: no ranking file"
  local first
  first=$(head -n 1 "$play/pimlet.log" | tr -d '\r')
  [[ $first =~ ^[0-9]{4}\ [0-9:]{8}\ [0-9]{3}\ [0-9]{2}\ $2$ ]] || fail "$1: first line is '$first'"
  [ "$(wc -l <"$play/pimlet.log")" -eq 101 ] || fail "$1: the ranking file has not 101 lines"
}

play_to_the_name Terminated
sleep 0.3
kill -TERM "$game_pid"
wait_for_exit "$game_pid" 5 || fail "SIGTERM did not end the game"
status=0
wait "$game_pid" || status=$?
[ "$status" -eq 143 ] || fail "after SIGTERM the game ended with status $status, not by the signal"
stored_first SIGTERM Terminated
rm -rf "$play"

play_to_the_name Quitter
sleep 0.3
xdotool key alt+F4
wait_for_exit "$game_pid" 5 || fail "Alt+F4 did not end the game"
status=0
wait "$game_pid" || status=$?
[ "$status" -eq 0 ] || fail "after Alt+F4 the game ended with status $status"
stored_first Alt+F4 Quitter
echo "PASS: the name confirmed 0.3 s before SIGTERM and before Alt+F4 was stored"
