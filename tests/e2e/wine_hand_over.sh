#!/usr/bin/env bash
# Starts the Windows build again and again under wine in the folder where it runs, as a player
# who lost the game behind another program would: before each start another program or the
# keyboard window has the keys. Every later start must hand over through the folder's pipe and
# end at once, with status 0 and not a word, leaving one strip on the screen, and the keys must
# come back to the strip, which then answers F6 (the picture window shown, or hidden again).
#   wine_hand_over.sh ZIP WINEPREFIX COUNT [WINDOW_MANAGER]   (openbox unless named; none: bare)
source "$(dirname "$0")/lib.sh"
zip=$1 count=${3:-} window_manager=${4:-openbox}
export WINEPREFIX=$2 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=" USER=山田
# Wine keeps Windows file names on the Linux disk in the locale's encoding.
export LC_ALL=C.UTF-8
[ -f "$zip" ] || fail "no $zip: tools/build-windows.sh makes it"
[[ $count =~ ^[0-9]+$ ]] || fail "usage: $0 ZIP WINEPREFIX COUNT [WINDOW_MANAGER]"

start_x_server
[ "$window_manager" = none ] || start_window_manager "$window_manager"

folder=$(mktemp -d)
at_exit "rm -rf '$folder'"
unzip -q "$zip" -d "$folder"
game=$(echo "$folder"/pimlet-*)
make_wine_prefix
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/pimlet

(cd "$game" && exec wine pimlet.exe >"$folder/stdout.txt" 2>"$folder/stderr.txt") &
# The server too, so that the next test's wine finds none on its way out.
at_exit "wineserver -k; wineserver -w"
main_window=$(find_window 60 --onlyvisible --name '^Form1$') ||
  fail "the main window did not open under wine: $(cat "$folder/stderr.txt")"

focus() { xdotool getwindowfocus 2>/dev/null || true; }
# Waits up to 5 seconds for the keys to be on the window: has_keys WINDOW
has_keys() {
  for _ in $(seq 100); do [ "$(focus)" = "$1" ] && return 0; sleep 0.05; done
  return 1
}
# Wine takes the focus when the window manager activates the window, and a moment later. A
# window shown just now may not be the window manager's yet: it is asked again each second.
give_keys() {
  for _ in $(seq 10); do
    if [ "$window_manager" = none ]; then
      xdotool windowfocus "$1" 2>/dev/null || true
    else
      xdotool windowactivate "$1" 2>/dev/null || true
    fi
    for _ in $(seq 20); do [ "$(focus)" = "$1" ] && return 0; sleep 0.05; done
  done
  fail "$2 did not take the keys: they are on $(focus)"
}
strips() { xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | wc -l; }
# The game's windows on the screen besides the strip and the keyboard: the picture window.
pictures() {
  xdotool search --onlyvisible --class '^pimlet\.exe$' 2>/dev/null |
    grep -cvx -e "$main_window" -e "$keyboard" || true
}
# F6 on the strip shows the picture window or hides it again: the strip answers a key.
strip_answers() {
  local before
  before=$(pictures)
  xdotool key F6
  for _ in $(seq 100); do [ "$(pictures)" -ne "$before" ] && return 0; sleep 0.05; done
  fail "$1: the strip did not answer F6 ($before picture windows before, $(pictures) after)"
}

give_keys "$main_window" "the strip"
xdotool key F7
keyboard=$(find_window 10 --onlyvisible --name '^キーボード$') || fail "F7 did not show the keyboard"
xev -name pimlet-test-other >/dev/null 2>&1 &
at_exit "kill $!"
other=$(find_window 10 --onlyvisible --name '^pimlet-test-other$') ||
  fail "the other program did not open"

begun=$SECONDS
for i in $(seq "$count"); do
  if [ $((i % 2)) -eq 0 ]; then
    give_keys "$other" "another program"
  else
    give_keys "$keyboard" "the keyboard"
  fi
  status=0
  (cd "$game" && timeout 20 wine pimlet.exe >"$folder/again.txt" 2>&1) || status=$?
  [ "$status" -eq 0 ] || fail "start $i of $count ended with status $status: $(cat "$folder/again.txt")"
  [ -s "$folder/again.txt" ] && fail "start $i of $count said: $(cat "$folder/again.txt")"
  [ "$(strips)" -eq 1 ] || fail "start $i of $count left $(strips) strips on the screen"
  has_keys "$main_window" ||
    fail "after start $i of $count the keys are on $(xdotool getwindowname "$(focus)" 2>/dev/null || focus), not on the strip"
  strip_answers "after start $i of $count"
done
echo "PASS: $count later starts handed over in $((SECONDS - begun)) s, the keys back on the strip"
