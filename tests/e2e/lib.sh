# Helpers for the end-to-end tests: the real binary on the X server in $DISPLAY, driven with
# xdotool as a player would.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts the game in a fresh play folder: start_game BINARY [FILES TO COPY...]
start_game() {
  local binary=$1
  shift
  play=$(mktemp -d)
  trap 'kill "$game_pid" 2>/dev/null || true; rm -rf "$play"' EXIT
  [ $# -gt 0 ] && cp "$@" "$play/"
  (cd "$play" && exec "$binary" >"$play/stdout.txt" 2>"$play/stderr.txt") &
  game_pid=$!
  main_window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1) ||
    fail "the main window did not open"
}

# Gives the main window the keyboard, as a click would.
focus_main() {
  xdotool windowfocus --sync "$main_window" 2>/dev/null || xdotool windowfocus "$main_window"
}

geometry_of() {
  xdotool getwindowgeometry --shell "$1"
}

# Waits up to $2 seconds for the process to end.
wait_for_exit() {
  local pid=$1 seconds=$2
  local deadline=$((SECONDS + seconds + 1))
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}
