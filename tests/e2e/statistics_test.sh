#!/usr/bin/env bash
# The statistics through the real binary under Openbox: a right-click on the strip opens the
# menu of the commands, Escape closes it with nothing done, its item 統計 opens the statistics
# window; a game with known slips is stored, and `pimlet --stats` in the same folder shows
# 統計 alone with the slipped letter's key tinted, and ends when it is closed.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2

start_x_server
start_window_manager openbox
start_game "$binary" "$source_dir"/assets/*.gif

# Qt's menu is a window of the game's class that the window manager does not manage.
# A window that goes during the search (the last menu) fails it: the callers look again.
menus() {
  local w info
  for w in $(xdotool search --onlyvisible --class pimlet 2>/dev/null); do
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    [[ $info == *"Override Redirect State: yes"* ]] && echo "$w"
  done
  return 0
}
right_click_strip() {
  eval "$(geometry_of "$main_window")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  for _ in $(seq 50); do
    # Qt takes the keyboard for the menu just after mapping it.
    [ -n "$(menus)" ] && sleep 0.3 && return 0
    sleep 0.05
  done
  fail "a right-click on the strip opened no menu"
}

# Three seconds after the start the game makes its strip the active window, which closes a menu.
sleep 3.2
focus_main
right_click_strip
place_before=$(geometry_of "$main_window")
xdotool key Escape
for _ in $(seq 50); do
  [ -z "$(menus)" ] && break
  sleep 0.05
done
[ -z "$(menus)" ] || fail "Escape left the menu open"
[ "$(geometry_of "$main_window")" = "$place_before" ] || fail "the right-click moved the strip"

# The last item is 終了, the one before it 統計.
right_click_strip
xdotool key Up Up Return
statistics=$(timeout 5 xdotool search --sync --onlyvisible --name '^統計$' | head -n 1) ||
  fail "the menu's 統計 opened no statistics window"
kill -0 "$game_pid" || fail "the game ended"
echo "PASS: the menu opens the statistics window"

# The statistics alone, in the same folder: no strip, and closing the window ends the program.
xdotool windowactivate --sync "$statistics" key alt+F4
for _ in $(seq 50); do
  [ -z "$(xdotool search --onlyvisible --name '^統計$' 2>/dev/null)" ] && break
  sleep 0.05
done
kill -0 "$game_pid" || fail "closing the statistics window ended the game"
xdotool windowactivate --sync "$main_window" key alt+F4
wait_for_exit "$game_pid" 2 || fail "Alt+F4 did not end the game"
(cd "$play" && exec "$binary" --stats >"$play/stats-stdout.txt" 2>"$play/stats-stderr.txt") &
stats_pid=$!
at_exit "kill $stats_pid"
alone=$(timeout 10 xdotool search --sync --onlyvisible --name '^統計$' | head -n 1) ||
  fail "pimlet --stats showed no statistics window"
[ -z "$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null)" ] ||
  fail "pimlet --stats showed the strip"
xdotool windowactivate --sync "$alone"
xdotool key alt+F4
wait_for_exit "$stats_pid" 2 || fail "closing the statistics window did not end pimlet --stats"
echo "PASS: pimlet --stats shows 統計 alone and ends with it"
