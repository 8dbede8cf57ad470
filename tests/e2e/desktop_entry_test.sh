#!/usr/bin/env bash
# Every window of the running game names the desktop entry in its WM_CLASS, as the entry's
# StartupWMClass says, so that docks and task bars group the windows with their launcher.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2

entry="$source_dir/packaging/org.pimlet.Pimlet.desktop"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wm_class" ] || fail "the desktop entry has no StartupWMClass"

start_game "$binary" "$source_dir"/assets/*.gif
focus_main
xdotool key F7 F6 F8
timeout 5 xdotool search --sync --onlyvisible --name '^キーボード$' >/dev/null ||
  fail "the keyboard window did not open"
sleep 0.3

windows=$(xdotool search --onlyvisible --pid "$game_pid")
[ "$(echo "$windows" | wc -l)" -ge 3 ] || fail "fewer than three windows of the game: $windows"
for w in $windows; do
  class=$(xprop -id "$w" WM_CLASS)
  # WM_CLASS(STRING) = "instance", "class"
  [ "${class##*, }" = "\"$wm_class\"" ] ||
    fail "window $w ($(xdotool getwindowname "$w")) has $class, not the class \"$wm_class\""
done
echo "PASS: $(echo "$windows" | wc -l) windows of the game have the class \"$wm_class\""
