#!/usr/bin/env bash
# A window the player minimised comes back with the next show of it, under a real window
# manager that minimises any window on request (xfwm4; Openbox offers no minimise for the
# game's windows): F7 brings back the minimised keyboard with the keys left on the strip (or,
# where the desktop minimises the strip with its keyboard, a start again brings both), F6 twice
# the picture window, and F5 there and back every window it hid, none of them minimised.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2

command -v xfwm4 >/dev/null || {
  echo "SKIP: xfwm4 is needed"
  exit 77
}

# iconic WINDOW: true while the window manager keeps the window minimised.
iconic() {
  xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'
}
viewable() {
  xwininfo -id "$1" | grep -q 'Map State: IsViewable'
}
# minimise WINDOW WHAT: as the window manager's button or keys do.
minimise() {
  xdotool windowminimize "$1"
  for _ in $(seq 50); do iconic "$1" && return 0; sleep 0.05; done
  fail "$2 did not minimise"
}
# expect_back WINDOW WHAT: shown, not minimised, and the strip has the keys.
expect_back() {
  for _ in $(seq 50); do ! iconic "$1" && viewable "$1" && break; sleep 0.05; done
  iconic "$1" && fail "$2 is still minimised"
  viewable "$1" || fail "$2 is not on the screen"
  for _ in $(seq 50); do [ "$(xdotool getwindowfocus)" = "$main_window" ] && return 0; sleep 0.05; done
  fail "after $2 came back the keys are on $(xdotool getwindowfocus), not on the strip $main_window"
}

start_x_server
start_window_manager xfwm4
start_game "$binary" "$source_dir"/assets/*.gif
focus_main
xdotool key F7
keyboard=$(game_window '^キーボード$' 5) ||
  fail "F7 did not show the keyboard"

# Where the desktop minimises the strip with its keyboard, no key reaches the game and starting
# it again brings both back; where the strip stays, F7 does.
minimise "$keyboard" "the keyboard"
if iconic "$main_window"; then
  (cd "$play" && timeout 10 "$binary" 2>/dev/null) || fail "the start again ended with status $?"
  expect_back "$keyboard" "started again: the keyboard"
  expect_back "$main_window" "started again: the strip"
  echo "the keyboard minimised took the strip along; started again, both came back"
else
  focus_main
  xdotool key F7
  expect_back "$keyboard" "F7: the keyboard"
  echo "F7 brought back the minimised keyboard"
fi

xdotool key F6
picture=""
for _ in $(seq 50); do
  picture=$(xdotool search --onlyvisible --class '^pimlet$' | grep -vx -e "$main_window" -e "$keyboard" |
    head -n 1) && break
  sleep 0.1
done
[ -n "$picture" ] || fail "F6 did not show the picture window"
minimise "$picture" "the picture window"
focus_main
xdotool key F6 F6
expect_back "$picture" "F6 twice: the picture window"

minimise "$picture" "the picture window"
focus_main
xdotool key F5
# Hidden: the keyboard off the screen, the strip the small square.
for _ in $(seq 50); do
  eval "$(geometry_of "$main_window")"
  ! viewable "$keyboard" && [ "$WIDTH" -lt 100 ] && break
  sleep 0.05
done
viewable "$keyboard" && fail "F5 left the keyboard on the screen"
xdotool key F5
expect_back "$picture" "F5 there and back: the picture window"
expect_back "$keyboard" "F5 there and back: the keyboard"
echo "PASS: the minimised windows come back under xfwm4 (F6, F5, and F7 or a start again)," \
  "the keys on the strip"
