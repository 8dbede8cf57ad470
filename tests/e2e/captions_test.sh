#!/usr/bin/env bash
# The captions as the player sees them, in screenshots of the real game read row by row: the
# run label's "3 Combo!" with the dot of its "!", and the rank pop-up's place and "位" whole
# inside the pop-up, which a game slower than the ten of the ranking brings up at place 11, and
# F2's first row, whose name is longer than the row, ending in "…". A
# third argument names the window manager (openbox; none: the bare X server), a fourth the
# scale the desktop draws at (2 doubles every pixel). PIMLET_E2E_SHOTS names a folder that
# keeps the screenshots.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2
window_manager=${3:-}
scale=${4:-1}
pixels=$(dirname "$0")/caption_pixels.py

if [ "$scale" = 1 ]; then
  start_x_server
else
  # The screen as large as the desktop's pixels are: the game's windows as they stand at 1.
  export QT_SCALE_FACTOR=$scale
  start_x_server -screen 0 $((1280 * scale))x$((1024 * scale))x24
fi
start_window_manager "$window_manager"
shots=$(mktemp -d)
at_exit "rm -rf '$shots'"
keep() {
  [ -z "${PIMLET_E2E_SHOTS:-}" ] || cp "$shots/$1" "$PIMLET_E2E_SHOTS/${window_manager:-bare}-${scale}x-$1"
}
long_name=gjpqyWMgjpqyWMgjpqyWMgjpqyWMgjpqyWMgjpqy
for place in $(seq 101); do
  if [ "$place" = 1 ]; then
    printf '0001 00:00:01 000 51 %s\r\n' "$long_name"
  elif [ "$place" -le 10 ]; then
    printf '0001 00:00:01 000 51 Fast\r\n'
  else
    printf '9999 16:39:09 000 00\r\n'
  fi
done >"$shots/pimlet.log"
start_game "$binary" "$source_dir"/assets/*.gif "$shots/pimlet.log"

play() {
  /usr/bin/python3 "$pixels" play "$scale" "$@"
}
focus_main
xdotool key F7
keyboard=$(game_window '^キーボード$' 5) || fail "F7 did not show the keyboard"
focus_main
xdotool key F1
said=$(play --countdown "$keyboard" 2>&1) || fail "${said#FAIL: }"

# The third hit shows "3 Combo!": the last one is not waited for, so the label is looked at
# until it shows its caption.
typed=$(play "$keyboard" "$main_window" 3) || fail "$typed"
said="the run label showed nothing after three hits"
for _ in $(seq 50); do
  import -window "$main_window" "$shots/strip.png"
  said=$(/usr/bin/python3 "$pixels" strip "$shots/strip.png" "$scale" 2>&1) && break
  [[ $said == *"shows nothing"* ]] || break
  sleep 0.1
done
keep strip.png
[ -z "$said" ] || fail "${said#FAIL: }"

typed=$(play "$keyboard" "$main_window" 48) || fail "$typed"
# The pop-up, known by its size, shows for three seconds.
popup=""
for _ in $(seq 100); do
  for w in $(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null); do
    size=$(xwininfo -id "$w" 2>/dev/null | sed -n 's/^ *\(Width\|Height\): //p' | tr '\n' x)
    [ "$size" = "$((64 * scale))x$((23 * scale))x" ] && popup=$w && break 2
  done
  sleep 0.05
done
[ -n "$popup" ] || fail "a game slower than the ranking's ten showed no rank pop-up"
import -window "$popup" "$shots/popup.png"
keep popup.png
said=$(/usr/bin/python3 "$pixels" popup "$shots/popup.png" "$scale" 2>&1) || fail "${said#FAIL: }"

# The best ten of a game started anew, no window in front of them.
kill "$game_pid"
wait_for_exit "$game_pid" 5 || fail "the game did not end"
start_game "$binary" "$source_dir"/assets/*.gif "$shots/pimlet.log"
focus_main
xdotool key F2
best_ten=$(game_window '^BEST10$' 5) || fail "F2 showed no best ten"
sleep 0.3
import -window "$best_ten" "$shots/best_ten.png"
keep best_ten.png
said=$(/usr/bin/python3 "$pixels" row "$shots/best_ten.png" "$scale" 2>&1) || fail "${said#FAIL: }"
grep -q " $long_name"$'\r$' "$play/pimlet.log" || fail "the ranking file lost the long name"
echo "PASS: \"3 Combo!\" with its \"!\" whole, the pop-up's place and 位 whole, the long name ending in … (${window_manager:-bare}, ${scale}x)"
