#!/usr/bin/env bash
# What the window manager is told about the game's windows: every one a normal window (under
# Openbox a toolbar, the one kind it offers no minimise for), the strip kept out of the taskbar
# and the pager by its window state, the other windows out of the taskbar; a window with a title
# bar may be moved and closed and nothing else, the strip only closed (its close ends the game),
# and the window manager offers no more; a window shown
# by a key comes to the front in the order of the key's command, the strip last, except that
# the windows with a title bar stay in front of the strip. A third argument names the window
# manager (openbox); without it the X server is bare.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2
window_manager=${3:-}

# The window's atoms of a property, one a line: atoms_of WINDOW PROPERTY
atoms_of() {
  xprop -id "$1" "$2" | sed -n 's/^[^=]*= //p' | tr -d ' ' | tr ',' '\n'
}

kind=_NET_WM_WINDOW_TYPE_NORMAL
[ "$window_manager" = openbox ] && kind=_NET_WM_WINDOW_TYPE_TOOLBAR

# expect_states WINDOW WHAT STATES...: the window is of the kind above, with exactly these of
# the two skip states.
expect_states() {
  local window=$1 what=$2
  shift 2
  local types states
  types=$(atoms_of "$window" _NET_WM_WINDOW_TYPE)
  grep -qx "$kind" <<<"$types" || fail "$what is not of the kind $kind: $types"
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

# expect_decorations WINDOW WHAT FUNCTIONS DECORATIONS: the Motif hints the game sets, as
# xprop writes them (functions: move 0x4, close 0x20; decorations: border 0x2, title 0x8,
# menu 0x10).
expect_decorations() {
  local hints
  hints=$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/^[^=]*= //p')
  [ "$hints" = "0x3, $3, $4, 0x0, 0x0" ] || fail "$2 has the Motif hints '$hints'"
}

# expect_offers WINDOW WHAT: under a window manager, a window it lets the player close but
# neither resize, maximise nor minimise.
expect_offers() {
  [ -z "$window_manager" ] && return 0
  local actions
  actions=$(atoms_of "$1" _NET_WM_ALLOWED_ACTIONS)
  grep -qx _NET_WM_ACTION_CLOSE <<<"$actions" || fail "$2 cannot be closed: $actions"
  ! grep -qE '_NET_WM_ACTION_(RESIZE|MAXIMIZE_HORZ|MAXIMIZE_VERT|MINIMIZE)$' <<<"$actions" ||
    fail "$2 may be resized, maximised or minimised: $actions"
}

# expect_move_and_close WINDOW WHAT: a window with a title bar.
expect_move_and_close() {
  expect_decorations "$1" "$2" 0x24 0x1a
  expect_offers "$1" "$2"
}

start_x_server
start_window_manager "$window_manager"
start_game "$binary" "$source_dir"/assets/*.gif
expect_states "$main_window" "the strip" _NET_WM_STATE_SKIP_PAGER _NET_WM_STATE_SKIP_TASKBAR
expect_decorations "$main_window" "the strip" 0x20 0x0
expect_offers "$main_window" "the strip"

focus_main
xdotool key F7
keyboard=$(game_window '^キーボード$' 5) ||
  fail "F7 did not show the keyboard"
expect_states "$keyboard" "the keyboard window" _NET_WM_STATE_SKIP_TASKBAR
expect_move_and_close "$keyboard" "the keyboard window"
focus_main
xdotool key F8
help=$(game_window '^ヘルプ$' 5) ||
  fail "F8 did not show the help window"
expect_states "$help" "the help window" _NET_WM_STATE_SKIP_TASKBAR
expect_move_and_close "$help" "the help window"

# The help window was shown last; F7 again brings the keyboard before it and the strip behind
# them, since the windows with a title bar stay in front of the strip; F2 brings the best ten
# before them all.
# stacked WINDOWS...: the order of the windows, frontmost first, once it is that order or
# after 5 s, when the window manager has long restacked them.
stacked() {
  local pattern order
  pattern=$(tr ' ' '|' <<<"$*")
  for _ in $(seq 100); do
    order=$(front_to_back | grep -xE "$pattern" | tr '\n' ' ')
    [ "$order" = "$* " ] && break
    sleep 0.05
  done
  echo "$order"
}
focus_main
xdotool key F7
order=$(stacked "$keyboard" "$help" "$main_window")
[ "$order" = "$keyboard $help $main_window " ] ||
  fail "front to back: $order, not the keyboard $keyboard, help $help, strip $main_window"
focus_main
xdotool key F2
ranking=$(game_window '^BEST10$' 5) ||
  fail "F2 did not show the best ten"
order=$(stacked "$ranking" "$keyboard" "$help" "$main_window")
[ "$order" = "$ranking $keyboard $help $main_window " ] ||
  fail "front to back after F2: $order, not the best ten $ranking before the others"
if [ -n "$window_manager" ]; then
  for _ in $(seq 100); do
    active=$(xdotool getactivewindow 2>/dev/null || true)
    [ "$active" = "$main_window" ] && break
    sleep 0.05
  done
  [ "$active" = "$main_window" ] || fail "F2 took the keys: $active"
fi
echo "PASS: ${kind#_NET_WM_WINDOW_TYPE_} windows with their skip states, move and close only; the windows with a title bar stay before the strip"
