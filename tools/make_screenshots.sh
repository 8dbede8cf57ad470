#!/usr/bin/env bash
# Makes the README's pictures of the real game under an X server of its own (Xvfb):
# docs/game.png (the strip during a game, with the keyboard and picture windows),
# docs/keyboard.png (the keyboard window), docs/results.png (results and name entry),
# docs/practice.png (a practice game's results, started from the strip's menu) and
# docs/statistics.png (the statistics window after a few games with slips and the practice).
# Usage: tools/make_screenshots.sh [path to the pimlet binary]
set -euo pipefail
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build/default/src/pimlet}")
root=$(pwd)

n=70
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$n"
play=$(mktemp -d)
trap 'kill "${game:-}" "$xvfb" 2>/dev/null || true; rm -rf "$play"' EXIT
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xsetroot -solid '#3a6ea5'

cp assets/pic*.gif "$play/"
(cd "$play" && exec "$binary" >/dev/null 2>&1) &
game=$!
main=$(timeout 10 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
xdotool windowfocus --sync "$main"
xdotool key F7 F6
keyboard=$(timeout 5 xdotool search --sync --onlyvisible --name '^キーボード$' | head -n 1)
xdotool windowfocus --sync "$main"
xdotool key F1
/usr/bin/python3 tests/e2e/play_game.py --countdown "$keyboard"
/usr/bin/python3 tests/e2e/play_game.py "$keyboard" "$main" 23 >/dev/null
sleep 0.3

# Windows stand at fixed places on the screen: crop around them.
import -window root -crop 360x300+440+400 +repage "$root/docs/game.png"
import -window "$keyboard" "$root/docs/keyboard.png"

/usr/bin/python3 tests/e2e/play_game.py "$keyboard" "$main" 28 >/dev/null
sleep 0.5
xdotool type --delay 40 "Pim"
sleep 0.3
import -window root -crop 420x330+440+290 +repage "$root/docs/results.png"
xdotool key Return
sleep 0.5
kill "$game"
wait "$game" 2>/dev/null || true

# A few games in a folder of their own for the statistics window, mostly faster and with fewer
# slips than the one before (a slip before every EVERY-th letter, PAUSE seconds between keys).
history=$(mktemp -d)
trap 'kill "${game:-}" "$xvfb" 2>/dev/null || true; rm -rf "$play" "$history"' EXIT
cp assets/pic*.gif "$history/"
for game_plan in "5 0.34" "6 0.28" "8 0.22" "7 0.25" "12 0.16" "20 0.12"; do
  read -r every pause <<<"$game_plan"
  (cd "$history" && exec "$binary" >/dev/null 2>&1) &
  game=$!
  main=$(timeout 10 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
  xdotool windowfocus --sync "$main"
  xdotool key F7
  keyboard=$(timeout 5 xdotool search --sync --onlyvisible --name '^キーボード$' | head -n 1)
  xdotool windowfocus --sync "$main"
  xdotool key F1
  /usr/bin/python3 tests/e2e/play_game.py --countdown "$keyboard"
  /usr/bin/python3 tests/e2e/slip_game.py "$keyboard" "$main" 51 "$every" "$pause" >/dev/null
  sleep 0.8
  xdotool type --delay 40 "Pim"
  xdotool key Return
  sleep 0.3
  kill "$game"
  wait "$game" 2>/dev/null || true
done
# Then 苦手キー練習 from the strip's menu, its second item: the keys slipped most come more often.
(cd "$history" && exec "$binary" >/dev/null 2>&1) &
game=$!
main=$(timeout 10 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
xdotool windowfocus --sync "$main"
xdotool key F7
keyboard=$(timeout 5 xdotool search --sync --onlyvisible --name '^キーボード$' | head -n 1)
xdotool windowfocus --sync "$main"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
sleep 0.5
xdotool key Down Down Return
/usr/bin/python3 tests/e2e/play_game.py --countdown "$keyboard"
/usr/bin/python3 tests/e2e/slip_game.py "$keyboard" "$main" 51 9 0.2 >/dev/null
sleep 0.5
import -window root -crop 380x205+460+298 +repage "$root/docs/practice.png"
kill "$game"
wait "$game" 2>/dev/null || true

(cd "$history" && exec "$binary" --stats >/dev/null 2>&1) &
game=$!
statistics=$(timeout 10 xdotool search --sync --onlyvisible --name '^統計$' | head -n 1)
sleep 0.5
import -window "$statistics" "$root/docs/statistics.png"
echo "wrote docs/game.png docs/keyboard.png docs/results.png docs/practice.png docs/statistics.png"
