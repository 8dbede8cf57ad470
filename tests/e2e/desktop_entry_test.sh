#!/usr/bin/env bash
# Every window of the running game names the desktop entry in its WM_CLASS, as the entry's
# StartupWMClass says, so that docks and task bars group the windows with their launcher; the
# entry's action 統計 runs the program with options it takes and shows the statistics window,
# of the same class.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2

entry="$source_dir/packaging/org.pimlet.Pimlet.desktop"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wm_class" ] || fail "the desktop entry has no StartupWMClass"

start_game "$binary" "$source_dir"/assets/*.gif
focus_main
xdotool key F7 F6 F8
# The keys come in order: the help window of the last one shows after the other two.
game_window '^キーボード$' 5 >/dev/null || fail "the keyboard window did not open"
game_window '^ヘルプ$' 5 >/dev/null || fail "the help window did not open"

windows=$(xdotool search --onlyvisible --pid "$game_pid")
[ "$(echo "$windows" | wc -l)" -ge 3 ] || fail "fewer than three windows of the game: $windows"
for w in $windows; do
  class=$(xprop -id "$w" WM_CLASS)
  # WM_CLASS(STRING) = "instance", "class"
  [ "${class##*, }" = "\"$wm_class\"" ] ||
    fail "window $w ($(xdotool getwindowname "$w")) has $class, not the class \"$wm_class\""
done
echo "PASS: $(echo "$windows" | wc -l) windows of the game have the class \"$wm_class\""

# The action's command, with the program under test for the installed one.
action=$(sed -n '/^\[Desktop Action statistics\]$/,/^\[/p' "$entry")
grep -qx 'Name\[ja\]=統計' <<<"$action" || fail "the desktop entry has no action 統計"
exec_line=$(sed -n 's/^Exec=//p' <<<"$action")
read -r program arguments <<<"$exec_line"
[ "$program" = pimlet ] || fail "the action 統計 runs '$program', not pimlet"
# In a folder of its own: in the running game's folder the action hands over to the game
# (tests/e2e/hand_over_test.sh).
alone=$(mktemp -d)
at_exit "rm -rf '$alone'"
cp "$source_dir"/assets/*.gif "$alone/"
# shellcheck disable=SC2086 # the action's arguments, split as the desktop splits them
(cd "$alone" && exec "$binary" $arguments >"$play/action-stdout.txt" 2>"$play/action-stderr.txt") &
action_pid=$!
at_exit "kill $action_pid"
statistics=$(find_window 10 --all --onlyvisible --pid "$action_pid" --name '^統計$') ||
  fail "the action 統計 ($exec_line) showed no window 統計: $(cat "$play/action-stderr.txt")"
class=$(xprop -id "$statistics" WM_CLASS)
[ "${class##*, }" = "\"$wm_class\"" ] || fail "the statistics window has $class"
[ "$(xdotool search --onlyvisible --pid "$action_pid" | wc -l)" -eq 1 ] ||
  fail "the action 統計 showed more than the statistics window"
echo "PASS: the action 統計 ($exec_line) shows the statistics window alone"
