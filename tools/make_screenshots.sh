#!/usr/bin/env bash
# Makes the README's pictures of the real game under an X server of its own (Xvfb):
# docs/game.png (the strip during a game, with the keyboard and picture windows),
# docs/keyboard.png (the keyboard window) and docs/results.png (results and name entry).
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
sleep 4.3
/usr/bin/python3 tests/e2e/play_game.py "$keyboard" 23 >/dev/null
sleep 0.3

# Windows stand at fixed places on the screen: crop around them.
import -window root -crop 360x300+440+400 +repage "$root/docs/game.png"
import -window "$keyboard" "$root/docs/keyboard.png"

/usr/bin/python3 tests/e2e/play_game.py "$keyboard" 28 >/dev/null
sleep 0.5
xdotool type --delay 40 "Pim"
sleep 0.3
import -window root -crop 420x330+440+290 +repage "$root/docs/results.png"
echo "wrote docs/game.png docs/keyboard.png docs/results.png"
