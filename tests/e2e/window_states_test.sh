#!/usr/bin/env bash
# What the window manager is told about the game's windows: every one a normal window, the
# strip kept out of the taskbar and the pager by its window state, the other windows out of
# the taskbar; a window shown by a key comes to the front in the order of the key's command,
# the strip last. A third argument names the window manager (openbox); without it the X
# server is bare.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2
window_manager=${3:-}

# The window's atoms of a property, one a line: atoms_of WINDOW PROPERTY
atoms_of() {
  xprop -id "$1" "$2" | sed -n 's/^[^=]*= //p' | tr -d ' ' | tr ',' '\n'
}

# expect_states WINDOW WHAT STATES...: the window is a normal one with exactly these of the two
# skip states.
expect_states() {
  local window=$1 what=$2
  shift 2
  local types states
  types=$(atoms_of "$window" _NET_WM_WINDOW_TYPE)
  grep -qx _NET_WM_WINDOW_TYPE_NORMAL <<<"$types" || fail "$what is not a normal window: $types"
  ! grep -qx _NET_WM_WINDOW_TYPE_UTILITY <<<"$types" || fail "$what is a utility window"
  states=$(atoms_of "$window" _NET_WM_STATE | grep SKIP | sort | tr '\n' ' ')
  [ "$states" = "$* " ] || fail "$what has the states '$states', not '$* '"
}

# The game's windows, frontmost first.
front_to_back() {
  if xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -q '#'; then
    xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr -d ' ' | tr ',' '\n' | tac
  else # the bare X server: the root's children, listed frontmost first
    xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'
  fi | while read -r id; do printf '%d\n' "$id"; done
}

start_x_server
start_window_manager "$window_manager"
start_game "$binary" "$source_dir"/assets/*.gif
expect_states "$main_window" "the strip" _NET_WM_STATE_SKIP_PAGER _NET_WM_STATE_SKIP_TASKBAR

focus_main
xdotool key F7
keyboard=$(timeout 5 xdotool search --sync --onlyvisible --name '^キーボード$' | head -n 1) ||
  fail "F7 did not show the keyboard"
expect_states "$keyboard" "the keyboard window" _NET_WM_STATE_SKIP_TASKBAR
focus_main
xdotool key F8
help=$(timeout 5 xdotool search --sync --onlyvisible --name '^ヘルプ$' | head -n 1) ||
  fail "F8 did not show the help window"
expect_states "$help" "the help window" _NET_WM_STATE_SKIP_TASKBAR

# The help window was shown last; F7 again brings the keyboard before it, and the strip first.
focus_main
xdotool key F7
sleep 0.5
order=$(front_to_back | grep -nxE "$main_window|$keyboard|$help" | cut -d: -f2 | tr '\n' ' ')
[ "$order" = "$main_window $keyboard $help " ] ||
  fail "front to back: $order, not the strip $main_window, keyboard $keyboard, help $help"
echo "PASS: normal windows with their skip states; F7 brought the keyboard before the help"
