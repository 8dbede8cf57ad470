#!/usr/bin/env bash
# Tries the game on one desktop, started on a display of its own, as a player would: the strip
# at its place, keys at start, F7 and F6 keeping the keys, another program taking them, drags,
# F5 there and back, and a whole game with the name entry (tools/player_checks.py). The
# findings and versions are in docs/desktops.md.
#
# Usage: tools/try-desktop.sh DESKTOP [--im ibus|fcitx5] [BINARY]
#   DESKTOP: bare openbox xfwm4 mutter-x11 mutter-wayland kwin-x11 kwin-wayland weston
#            wayland-native (the game as a Wayland client of Weston; looked at by picture only)
#            gnome-shell (GNOME Shell's Wayland session nested in a window, the game on its
#            Xwayland; its own search starts the game again)
#            gnome-shell-x11 (GNOME Shell's X11 session: the shell the window manager of the
#            trial's X server; its own search starts the game again)
#   --im: a Japanese input method (Mozc) switched on for the game; the name typed in romaji
#         ("tesuto") and Enter must arrive as てすと in the ranking, the letters of the game
#         plainly. Mozc's server does not run as root: run such a trial as an ordinary user.
# The screen at the end is saved as try-DESKTOP.png in the current folder (and the one just after
# the desktop's launcher led back as try-DESKTOP-launcher.png), the desktop's and
# the input method's messages as try-DESKTOP.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"

desktop=${1:?usage: try-desktop.sh DESKTOP [--im ibus|fcitx5] [BINARY]}
shift
im=""
if [ "${1:-}" = "--im" ]; then
  im=$2
  shift 2
  [ "$(id -u)" != 0 ] || fail "Mozc's server refuses to run as root: run the trial with --im as an ordinary user"
fi
binary=$(realpath "${1:-$root/build/default/src/pimlet}")
shot=$PWD/try-$desktop${im:+-$im}.png

# A home, runtime and configuration of the trial's own: the player's settings and sessions stay
# untouched, and every desktop starts from its stock configuration. The part inside the
# session bus keeps the one the bus was started for.
if [ "${PIMLET_TRY_INSIDE:-}" != 1 ]; then
  session=$(mktemp -d)
  at_exit "rm -rf '$session'"
  export PIMLET_TRY_SESSION=$session
else
  session=$PIMLET_TRY_SESSION
fi
export HOME=$session/home XDG_RUNTIME_DIR=$session/run XDG_CONFIG_HOME=$session/home/.config
export XDG_DATA_HOME=$HOME/.local/share
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
# The game installed for the trial's home, as a package installs it for the desktop's menu: its
# desktop entry, and the session bus's service file (read when the bus starts).
entry=$XDG_DATA_HOME/applications/org.pimlet.Pimlet.desktop
if [ "${PIMLET_TRY_INSIDE:-}" != 1 ]; then
  mkdir -p "$XDG_DATA_HOME"/{applications,dbus-1/services,pimlet}
  sed "s|^Exec=pimlet|Exec=$binary|" "$root/packaging/org.pimlet.Pimlet.desktop" >"$entry"
  sed "s|@program@|$binary|" "$root/packaging/org.pimlet.Pimlet.service.in" \
    >"$XDG_DATA_HOME/dbus-1/services/org.pimlet.Pimlet.service"
fi
# Mozc's server outlives the input method that started it: it ends with the trial's home.
end_mozc() {
  local pid
  for pid in $(pgrep -u "$(id -u)" -x mozc_server); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "HOME=$HOME" && kill "$pid"
  done
  return 0
}
[ -z "$im" ] || at_exit end_mozc
unset SESSION_MANAGER XDG_SESSION_TYPE XDG_CURRENT_DESKTOP

# Waits until a file names something: wait_for_line FILE PATTERN SECONDS; prints the match.
wait_for_line() {
  for _ in $(seq $(($3 * 10))); do
    grep -o -m1 -E "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# GNOME Shell asks a system bus for the session's seat, network and power: one of the trial's
# own answers it.
start_system_bus() {
  dbus-daemon --session --address="unix:path=$session/system-bus" --fork \
    --print-pid >"$session/system-bus.pid"
  at_exit "kill $(cat "$session/system-bus.pid")"
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$session/system-bus
  # No welcome tour over the first screen.
  gsettings set org.gnome.shell welcome-dialog-last-shown-version 999 2>/dev/null || true
}

wait_for_wm() {
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "$desktop did not take the screen"
}

# The parts that need the session bus: the desktop, the input method, the game and the checks.
if [ "${PIMLET_TRY_INSIDE:-}" != 1 ]; then
  case $desktop in
    bare | openbox | xfwm4 | mutter-x11 | kwin-x11 | gnome-shell-x11)
      start_x_server -screen 0 1600x1200x24
      ;;
    weston | wayland-native | gnome-shell)
      start_x_server -screen 0 1600x1200x24
      export INPUT_DISPLAY=$DISPLAY
      ;;
    mutter-wayland | kwin-wayland) ;;
    *) fail "no desktop '$desktop'" ;;
  esac
  unset DBUS_SESSION_BUS_ADDRESS
  # kwin reads the display and platform when the bus starts its helpers.
  [ "$desktop" = kwin-x11 ] && export QT_QPA_PLATFORM=xcb
  PIMLET_TRY_INSIDE=1 dbus-run-session -- bash ${PIMLET_TRY_TRACE:+-x} "$0" "$desktop" ${im:+--im "$im"} "$binary"
  exit
fi

log=$session/desktop.log
case $desktop in
  bare) ;;
  openbox)
    openbox --sm-disable >"$log" 2>&1 &
    at_exit "kill $!"
    wait_for_wm
    ;;
  xfwm4)
    xfwm4 --sm-client-disable >"$log" 2>&1 &
    at_exit "kill $!"
    wait_for_wm
    ;;
  mutter-x11)
    mutter --replace --x11 --sm-disable >"$log" 2>&1 &
    at_exit "kill $!"
    wait_for_wm
    ;;
  kwin-x11)
    kwin_x11 --replace >"$log" 2>&1 &
    at_exit "kill $!"
    wait_for_wm
    ;;
  mutter-wayland)
    mutter --headless --wayland --virtual-monitor 1600x1200 --sm-disable >"$log" 2>&1 &
    at_exit "kill $!"
    number=$(wait_for_line "$log" 'Using public X11 display :[0-9]+' 30) || fail "mutter started no Xwayland: $(tail "$log")"
    export DISPLAY=${number##* } WAYLAND_DISPLAY=wayland-0
    XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* | head -n 1)
    export XAUTHORITY
    ;;
  kwin-wayland)
    # The packaged binary carries a file capability that containers refuse to honour; a copy
    # without it runs the same.
    cp /usr/bin/kwin_wayland "$session/"
    "$session/kwin_wayland" --virtual --xwayland --socket wayland-pimlet --width 1600 \
      --height 1200 "sh -c 'echo \$DISPLAY >$session/display'" >"$log" 2>&1 &
    at_exit "kill $!"
    number=$(wait_for_line "$session/display" ':[0-9]+' 30) || fail "kwin started no Xwayland: $(tail "$log")"
    export DISPLAY=$number WAYLAND_DISPLAY=wayland-pimlet
    ;;
  gnome-shell)
    # GNOME Shell's Wayland session nested in a window of the outer X server, the game on its
    # Xwayland: the shell's own search, app grid and launching, under its focus-stealing
    # prevention.
    start_system_bus
    MUTTER_DEBUG_DUMMY_MODE_SPECS=1600x1200 gnome-shell --nested --wayland >"$log" 2>&1 &
    at_exit "kill $!"
    number=$(wait_for_line "$log" 'Using public X11 display :[0-9]+' 60) ||
      fail "GNOME Shell started no Xwayland: $(tail "$log")"
    wait_for_line "$log" 'GNOME Shell started' 60 >/dev/null || fail "GNOME Shell did not start: $(tail "$log")"
    export DISPLAY=${number##* } WAYLAND_DISPLAY=wayland-0
    XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* | head -n 1)
    export XAUTHORITY
    # The player's keys go to the shell's window; the shell starts in its overview, which the
    # player leaves.
    outer=$(DISPLAY=$INPUT_DISPLAY xwininfo -root -children | awk '/"gnome-shell"/ {print $1}')
    [ -n "$outer" ] || fail "GNOME Shell opened no window"
    DISPLAY=$INPUT_DISPLAY xdotool windowfocus "$outer" && sleep 1 &&
      DISPLAY=$INPUT_DISPLAY xdotool key Escape
    ;;
  gnome-shell-x11)
    # GNOME Shell's X11 session: the shell is the window manager and compositor of the trial's
    # X server, with its own search and focus-stealing prevention, the game an X client of it.
    start_system_bus
    gnome-shell --replace --x11 --sm-disable >"$log" 2>&1 &
    at_exit "kill $!"
    wait_for_wm
    wait_for_line "$log" 'GNOME Shell started' 60 >/dev/null || fail "GNOME Shell did not start: $(tail "$log")"
    # The shell starts in its overview, which the player leaves.
    sleep 1 && xdotool key Escape
    ;;
  weston | wayland-native)
    weston --backend=x11-backend.so --width=1600 --height=1200 --socket=wayland-pimlet \
      --xwayland --log="$log" >/dev/null 2>&1 &
    at_exit "kill $!"
    number=$(wait_for_line "$log" 'xserver listening on display :[0-9]+' 30) ||
      fail "weston started no Xwayland: $(tail "$log")"
    export DISPLAY=${number##* } WAYLAND_DISPLAY=wayland-pimlet
    # The player's keys and mouse go to Weston's window on the outer X server.
    outer=$(wait_for_line "$log" 'window id [0-9]+' 5) || fail "weston opened no window"
    DISPLAY=$INPUT_DISPLAY xdotool windowfocus "${outer##* }" || true
    ;;
esac
own_display=$DISPLAY
# A game the bus starts for a launcher finds the desktop's display, as a session tells its bus.
dbus-update-activation-environment DISPLAY ${XAUTHORITY:+XAUTHORITY} ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY} \
  2>/dev/null || true
export PIMLET_TRY_DESKTOP=$desktop
sleep 1

name=Tester
expect=()
case $im in
  "") unset QT_IM_MODULE ;;
  ibus)
    # Mozc starts in its Japanese (hiragana) mode, as a player who types Japanese keeps it.
    mkdir -p "$HOME/.config/mozc"
    printf 'engines {\n name: "mozc-jp"\n longname: "Mozc"\n layout: "default"\n layout_variant: ""\n layout_option: ""\n rank: 80\n}\nactive_on_launch: True\n' \
      >"$HOME/.config/mozc/ibus_config.textproto"
    ibus-daemon --daemonize --replace --xim >"$session/im.log" 2>&1
    for _ in $(seq 100); do
      IBUS_ADDRESS=$(ibus address 2>/dev/null) || true
      [[ $IBUS_ADDRESS == unix:* ]] && break
      sleep 0.1
    done
    export IBUS_ADDRESS
    sleep 2
    ibus engine mozc-jp 2>/dev/null || true # reports failure even when it switched
    [ "$(ibus engine)" = mozc-jp ] || fail "ibus did not switch to Mozc: $(ibus engine 2>&1)"
    export QT_IM_MODULE=ibus
    name=tesuto
    expect=(--expect-name "てすと")
    ;;
  fcitx5)
    # Mozc after the plain keyboard, switched on for every window at once (the strip too),
    # through fcitx5's own Qt 6 front end.
    mkdir -p "$XDG_CONFIG_HOME/fcitx5"
    printf '[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=mozc\n[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n[Groups/0/Items/1]\nName=mozc\nLayout=\n[GroupOrder]\n0=Default\n' \
      >"$XDG_CONFIG_HOME/fcitx5/profile"
    printf '[Behavior]\nShareInputState=All\n' >"$XDG_CONFIG_HOME/fcitx5/config"
    fcitx5 --disable=wayland -d >"$session/im.log" 2>&1 || fail "fcitx5 did not start"
    # fcitx5-remote would start a second daemon through the bus while the first one is still
    # taking its name there.
    for _ in $(seq 100); do
      dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q true && break
      sleep 0.1
    done
    for _ in $(seq 100); do
      fcitx5-remote -o >/dev/null 2>&1 || true
      [ "$(fcitx5-remote 2>/dev/null)" = 2 ] && break
      sleep 0.1
    done
    [ "$(fcitx5-remote)" = 2 ] || fail "fcitx5 did not switch Mozc on: $(fcitx5-remote 2>&1)"
    export QT_IM_MODULE=fcitx
    name=tesuto
    expect=(--expect-name "てすと")
    ;;
  *) fail "no input method '$im'" ;;
esac

echo "== $desktop${im:+ with $im}: game on $DISPLAY${WAYLAND_DISPLAY:+ (Wayland $WAYLAND_DISPLAY)}"
# The game in its data folder, started in the home as the desktop's menu starts it: the
# desktop's launchers reach that game.
play=$XDG_DATA_HOME/pimlet
mkdir -p "$play"
cp "$root"/assets/pic*.gif "$play/"
if [ "$desktop" = wayland-native ]; then
  export QT_QPA_PLATFORM=wayland
else
  export QT_QPA_PLATFORM=xcb
fi
(cd "$HOME" && exec "$binary" >"$session/game.log" 2>&1) &
game_pid=$!
at_exit "kill $game_pid"

status=0
if [ "$desktop" = wayland-native ]; then
  # No X window to read: the player's view is Weston's output, looked at in pictures.
  sleep 3
  DISPLAY=$INPUT_DISPLAY import -window root "${shot%.png}-start.png"
  DISPLAY=$INPUT_DISPLAY xdotool key F7 && sleep 1 && DISPLAY=$INPUT_DISPLAY xdotool key F6
  sleep 1
  DISPLAY=$INPUT_DISPLAY import -window root "${shot%.png}-f7-f6.png"
  DISPLAY=$INPUT_DISPLAY xdotool key F1
  sleep 5
  DISPLAY=$INPUT_DISPLAY import -window root "$shot"
  echo "pictures: ${shot%.png}-start.png ${shot%.png}-f7-f6.png $shot"
else
  case $desktop in
    mutter-wayland | kwin-wayland) ;;
    *) export PIMLET_TRY_LAUNCH_SHOT=${shot%.png}-launcher.png ;;
  esac
  /usr/bin/python3 "$root/tools/player_checks.py" "$game_pid" "$play" --name "$name" "${expect[@]}" \
    --binary "$binary" --entry "$entry" ||
    status=$?
  # A rootless Xwayland has no picture of its root: only desktops on an Xvfb give one.
  DISPLAY=${INPUT_DISPLAY:-$DISPLAY} import -window root "$shot" 2>/dev/null || true
fi
echo "-- game's messages:"
grep -v '^$' "$session/game.log" | head -n 20 || true
case $desktop in
  bare) ;;
  *) echo "-- version: $(
    case $desktop in
      openbox) openbox --version | head -n 1 ;;
      xfwm4) xfwm4 --version | head -n 1 ;;
      mutter*) mutter --version | head -n 1 ;;
      gnome-shell*) gnome-shell --version | head -n 1 ;;
      kwin-x11) kwin_x11 --version 2>/dev/null | head -n 1 ;;
      kwin-wayland) "$session/kwin_wayland" --version 2>/dev/null | head -n 1 ;;
      weston | wayland-native) weston --version | head -n 1 ;;
    esac
  )" ;;
esac
cat "$session"/desktop.log "$session"/im.log >"${shot%.png}.log" 2>/dev/null || true
exit "$status"
