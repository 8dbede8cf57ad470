#!/usr/bin/env bash
# The desktop's launchers lead back to the running game, under a window manager that prevents
# focus stealing (mutter, by default): with another program's window over the whole screen and
# the keys, each way a launcher starts the desktop entry brings every window of the game in
# front of it, the keys on the strip, and the launch's startup notification ends. The ways:
# GTK's launcher (`gtk-launch`), which D-Bus activates the entry, first while no game runs,
# through the session bus's service file, and which announces a startup sequence on the X
# server and hands its id over with the activation; a launcher's Activate with no platform
# data; a start of the program with a startup id (DESKTOP_STARTUP_ID), as launchers spawn the
# Exec line; and GLib's launch of the entry's file (`gio launch`), which spawns it with none. launcher_test.sh BINARY SOURCE_DIR [WINDOW_MANAGER]
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2
wm=${3:-mutter}

for tool in "$wm" xev gio gtk-launch dbus-daemon; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool is needed"
    exit 77
  }
done

# The player's session: a home with the desktop entry and the bus's service file installed for
# the program under test, and the pictures in the game's data folder.
session=$(mktemp -d)
at_exit "rm -rf '$session'"
export HOME=$session/home XDG_RUNTIME_DIR=$session/run XDG_CONFIG_HOME=$session/home/.config
export XDG_DATA_HOME=$HOME/.local/share
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME"/{applications,dbus-1/services,pimlet}
chmod 700 "$XDG_RUNTIME_DIR"
cp "$source_dir"/assets/pic*.gif "$XDG_DATA_HOME/pimlet/"
entry=$XDG_DATA_HOME/applications/org.pimlet.Pimlet.desktop
sed "s|^Exec=pimlet|Exec=$binary|" "$source_dir/packaging/org.pimlet.Pimlet.desktop" >"$entry"
grep -qx 'DBusActivatable=true' "$entry" || fail "the desktop entry is not D-Bus activatable"
grep -qx 'StartupNotify=true' "$entry" || fail "the desktop entry asks for no startup notification"
sed "s|@program@|$binary|" "$source_dir/packaging/org.pimlet.Pimlet.service.in" \
  >"$XDG_DATA_HOME/dbus-1/services/org.pimlet.Pimlet.service"

start_x_server
# GTK's launcher would start the accessibility bus on the test's session bus, which outlives it.
export NO_AT_BRIDGE=1 GTK_A11Y=none
# The session bus, started with the display known, as the desktop's is: a game it starts finds
# the X server, and starts in the home, as under a desktop.
(cd "$HOME" && exec dbus-daemon --session --nofork --address="unix:path=$session/bus" \
  >"$session/bus.log" 2>&1) &
at_exit "kill $!"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$session/bus
for _ in $(seq 100); do [ -S "$session/bus" ] && break; sleep 0.05; done
start_window_manager "$wm"

# What the desktop's menu sees of the X server: the startup notification's messages, each
# from the window of the program that sends it.
xev -root -event substructure >"$session/root-events" 2>&1 &
at_exit "kill $!"
ended_from() {
  # A startup message from the window: the game sends only the end of a sequence.
  grep -A1 "ClientMessage event.*window $(printf '0x%x' "$1")," "$session/root-events" |
    grep -c '_NET_STARTUP_INFO_BEGIN' || true
}

stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,/ /g'; }
# The place of a window in the stacking order, from the back: place_of WINDOW
place_of() {
  local i=0 w
  for w in $(stacking); do
    [ "$((w))" -eq "$(($1))" ] && echo "$i" && return 0
    i=$((i + 1))
  done
  echo -1
}

# Another program's window over the whole screen has the keys, typed in just now.
covers=0
cover_the_game() {
  covers=$((covers + 1))
  xev -geometry 1280x1024+0+0 -name "pimlet-test-cover-$covers" >/dev/null 2>&1 &
  at_exit "kill $!"
  cover=$(find_window 5 --onlyvisible --name "^pimlet-test-cover-$covers\$") ||
    fail "the covering window did not open"
  xdotool windowactivate --sync "$cover" 2>/dev/null || xdotool windowfocus "$cover"
  for _ in $(seq 50); do [ "$(xdotool getwindowfocus)" = "$cover" ] && break; sleep 0.05; done
  [ "$(xdotool getwindowfocus)" = "$cover" ] || fail "the covering window did not take the keys"
  xdotool key --window "$cover" a
  for w in $game_windows; do
    [ "$(place_of "$w")" -lt "$(place_of "$cover")" ] || fail "window $w is not behind the cover"
  done
}

# Every window of the game in front of the cover, in the game's order, the keys on the strip.
expect_in_front() {
  local what=$1 w ok=""
  for _ in $(seq 100); do
    ok=1
    [ "$(xdotool getwindowfocus)" = "$main_window" ] || ok=""
    for w in $game_windows; do
      [ "$(place_of "$w")" -gt "$(place_of "$cover")" ] || ok=""
    done
    [ -n "$ok" ] && break
    sleep 0.05
  done
  if [ -z "$ok" ]; then
    local order="" s
    for s in $(stacking); do order+=" $(xdotool getwindowname "$s" 2>/dev/null || echo "$s")"; done
    fail "$what: not every window of the game in front with the keys on the strip; from the back:$order; the keys on $(xdotool getwindowname "$(xdotool getwindowfocus)" 2>/dev/null)"
  fi
  [ "$(place_of "$best")" -gt "$(place_of "$main_window")" ] ||
    fail "$what: the best ten went behind the strip"
  [ "$(xdotool search --onlyvisible --name '^Form1$' | wc -l)" -eq 1 ] ||
    fail "$what: a second game shows its strip"
  echo "$what: every window in front of the other program's, the keys on the strip"
}

# No game runs: GTK's launcher D-Bus activates the entry, and the bus starts the game through
# the service file.
gtk-launch org.pimlet.Pimlet >"$session/gtk-launch.log" 2>&1 ||
  fail "gtk-launch failed: $(cat "$session/gtk-launch.log")"
main_window=$(find_window 10 --onlyvisible --name '^Form1$') ||
  fail "the D-Bus activation started no game: $(cat "$session/bus.log" "$session/gtk-launch.log")"
game_pid=$(xdotool getwindowpid "$main_window")
at_exit "kill $game_pid"
grep -q "Activating service name='org.pimlet.Pimlet'" "$session/bus.log" ||
  fail "the game was not started by the bus: $(cat "$session/bus.log")"
owner=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.pimlet.Pimlet | awk '/uint32/ {print $2}')
[ "$owner" = "$game_pid" ] || fail "org.pimlet.Pimlet is not the game's: '$owner', not $game_pid"
echo "not running: gtk-launch D-Bus activated the game through the service file"

# The keyboard, the picture and the best ten beside the strip.
focus_main
xdotool key F7
game_window '^キーボード$' 5 >/dev/null || fail "F7 did not show the keyboard"
xdotool key F6
game_window '^ﾀﾞｲｱﾛｸﾞ ｷｬﾌﾟｼｮﾝ$' 5 >/dev/null || fail "F6 did not show the picture"
focus_main
xdotool key F2
best=$(game_window '^BEST10$' 5) || fail "F2 did not show the best ten"
game_windows=$(xdotool search --onlyvisible --pid "$game_pid")
[ "$(echo "$game_windows" | wc -l)" -eq 4 ] || fail "not four windows of the game: $game_windows"

# A launcher's activation with no startup id or token (GLib's launch context on its own).
cover_the_game
gdbus call --session --dest org.pimlet.Pimlet --object-path /org/pimlet/Pimlet \
  --method org.freedesktop.Application.Activate '{}' >/dev/null || fail "Activate was not answered"
expect_in_front "D-Bus Activate without platform data"

cover_the_game
before=$(ended_from "$main_window")
gtk-launch org.pimlet.Pimlet >"$session/gtk-launch.log" 2>&1 ||
  fail "gtk-launch failed: $(cat "$session/gtk-launch.log")"
expect_in_front "gtk-launch (startup notification and D-Bus activation)"
for _ in $(seq 50); do [ "$(ended_from "$main_window")" -gt "$before" ] && break; sleep 0.05; done
[ "$(ended_from "$main_window")" -gt "$before" ] || fail "gtk-launch: the startup notification did not end"

cover_the_game
before=$(ended_from "$main_window")
(cd "$HOME" && DESKTOP_STARTUP_ID="pimlet-test/launcher/$$-3" timeout 10 "$binary") ||
  fail "the start with a startup id did not hand over"
expect_in_front "a start with DESKTOP_STARTUP_ID"
for _ in $(seq 50); do [ "$(ended_from "$main_window")" -gt "$before" ] && break; sleep 0.05; done
[ "$(ended_from "$main_window")" -gt "$before" ] || fail "the start's startup notification did not end"

# GLib's launch of the entry's file, which runs its Exec line: the start hands over.
cover_the_game
gio launch "$entry" >"$session/gio.log" 2>&1 || fail "gio launch failed: $(cat "$session/gio.log")"
expect_in_front "gio launch (the Exec line)"

kill -0 "$game_pid" || fail "the game ended"
echo "PASS: under $wm the desktop's launchers bring the running game in front, the keys on the strip"
