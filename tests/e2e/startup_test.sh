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

# The window icon comes once the first frame is out: the sizes desktops show it at, each once.
icon=""
for _ in $(seq 60); do
  icon=$(xprop -id "$main_window" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
  [ -n "$icon" ] && break
  sleep 0.05
done
[ "$icon" = "Icon (16 x 16) Icon (24 x 24) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) " ] ||
  fail "the window icon's sizes: ${icon:-none}"

focus_main
started=$(date +%s%N)
xdotool key alt+F4
wait_for_exit "$game_pid" 1 || fail "the game did not end within a second of Alt+F4"
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
echo "PASS: opened at 505,422 (184x71) with its icon in 16 to 64 px; Alt+F4 ended it in ${elapsed_ms} ms"
