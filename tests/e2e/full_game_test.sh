#!/usr/bin/env bash
# Plays a whole game through the real binary: F7 shows the keyboard, F1 starts, the letters are
# read off the keyboard window and typed; then the results window opens, the name is typed into
# the name entry, the ranking file stores it in first place, and the keys are back on the strip:
# F2 there shows the best ten. A third argument names the window manager to play under (openbox,
# xfwm4); without it the X server is bare.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2
window_manager=${3:-}

start_x_server
start_window_manager "$window_manager"
start_game "$binary" "$source_dir"/assets/*.gif
start_play_with_keyboard

typed=$(/usr/bin/python3 "$(dirname "$0")/play_game.py" "$keyboard" "$main_window" 51) || fail "$typed"
[ ${#typed} -eq 51 ] || fail "typed ${#typed} letters"

find_window 5 --onlyvisible --name '^成績$' >/dev/null ||
  fail "no results window after the 51st letter"

# The first result of a new ranking is the best: the name entry has the keys. It has no
# caption, so its title is empty, not the program's name.
wait_for_name_entry
entry_title=$(xprop -id "$(xdotool getwindowfocus)" _NET_WM_NAME)
[[ $entry_title =~ ^_NET_WM_NAME\(UTF8_STRING\)\ =\ ?$ ]] || fail "the name entry: $entry_title"
xdotool type --delay 40 "Tester"
xdotool key Return
for _ in $(seq 50); do
  grep -q ' Tester' "$play/pimlet.log" 2>/dev/null && break
  sleep 0.1
done
first=$(head -n 1 "$play/pimlet.log" | tr -d '\r')
[[ $first =~ ^[0-9]{4}\ [0-9]{2}:[0-9]{2}:0[0-9]\ [0-9]{3}\ [0-9]{2}\ Tester$ ]] ||
  fail "first ranking line is '$first'"
lines=$(wc -l <"$play/pimlet.log")
[ "$lines" -eq 101 ] || fail "the ranking file has $lines lines"
crlf=$(grep -c $'\r$' "$play/pimlet.log")
[ "$crlf" -eq 101 ] || fail "only $crlf lines end CR LF"
# No click: the window manager hands the keys back as the name entry goes.
for _ in $(seq 50); do [ "$(xdotool getwindowfocus)" = "$main_window" ] && break; sleep 0.05; done
[ "$(xdotool getwindowfocus)" = "$main_window" ] ||
  fail "after the name entry the keys are on $(xdotool getwindowfocus), not on the strip"
xdotool key F2
find_window 5 --onlyvisible --name '^BEST10$' >/dev/null ||
  fail "F2 after the name entry showed no best ten"
echo "PASS: typed $typed; stored '$first'; the keys back on the strip"
