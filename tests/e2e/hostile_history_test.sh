#!/usr/bin/env bash
# A FIFO named pimlet.sqlite in the play folder: `pimlet --stats` shows its window and ends on
# SIGTERM; in the game, the menu's 統計 right after a confirmed name opens the window, and
# SIGTERM then still stores the name and ends the game. The FIFO is never opened.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2
here=$(dirname "$0")

start_x_server
start_window_manager openbox

ended_by_sigterm() {
  local pid=$1 what=$2 status=0
  kill -TERM "$pid"
  wait_for_exit "$pid" 5 || fail "$what: SIGTERM did not end it"
  wait "$pid" || status=$?
  [ "$status" -eq 143 ] || fail "$what: ended with status $status after SIGTERM"
}

folder=$(mktemp -d)
at_exit "rm -rf '$folder'"
mkfifo "$folder/pimlet.sqlite"
(cd "$folder" && exec "$binary" --stats >"$folder/stdout.txt" 2>"$folder/stderr.txt") &
stats_pid=$!
at_exit "kill $stats_pid"
find_window 10 --onlyvisible --name '^統計$' >/dev/null ||
  fail "with a FIFO for the history pimlet --stats showed no window"
ended_by_sigterm "$stats_pid" "pimlet --stats with a FIFO for the history"
[ -p "$folder/pimlet.sqlite" ] || fail "pimlet --stats changed the FIFO"

start_game "$binary" "$source_dir"/assets/*.gif
mkfifo "$play/pimlet.sqlite"
start_play_with_keyboard
typed=$(/usr/bin/python3 "$here/play_game.py" "$keyboard" "$main_window" 51) || fail "$typed"
find_window 5 --onlyvisible --name '^成績$' >/dev/null ||
  fail "no results window after the 51st letter"
wait_for_name_entry
xdotool type --delay 40 Fifo
xdotool key Return
for _ in $(seq 50); do
  [ -z "$(xdotool search --onlyvisible --name '^成績$' 2>/dev/null)" ] && break
  sleep 0.05
done
# Within the 2 s the confirmed name waits to be written.
focus_main
choose_from_menu 統計
game_window '^統計$' 5 >/dev/null ||
  fail "with a FIFO for the history the menu's 統計 opened no window"
ended_by_sigterm "$game_pid" "the game with a FIFO for the history"
first=$(head -n 1 "$play/pimlet.log" | tr -d '\r')
[[ $first =~ \ Fifo$ ]] || fail "the name was not stored: '$first'"
[ -p "$play/pimlet.sqlite" ] || fail "the game changed the FIFO"
grep -q "pimlet.sqlite (it is no regular file of the player's)" "$play/stderr.txt" ||
  fail "the game did not say why the history is off: $(cat "$play/stderr.txt")"
echo "PASS: a FIFO for the history: the statistics show, the name is stored, SIGTERM is served"
