#!/usr/bin/env bash
# The game opens its borderless strip at its place, and Alt+F4 ends it at once. A third argument
# names the window manager to start under (openbox); without it the X server is bare.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2
window_manager=${3:-}

start_x_server
start_window_manager "$window_manager"
start_game "$binary" "$source_dir"/assets/*.gif
eval "$(geometry_of "$main_window")"
[ "$X,$Y" = "505,422" ] || fail "main window at $X,$Y, not 505,422"
[ "${WIDTH}x$HEIGHT" = "184x71" ] || fail "main window ${WIDTH}x$HEIGHT, not 184x71"

focus_main
started=$(date +%s%N)
xdotool key alt+F4
wait_for_exit "$game_pid" 1 || fail "the game did not end within a second of Alt+F4"
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
echo "PASS: opened at 505,422 (184x71); Alt+F4 ended it in ${elapsed_ms} ms"
