# Helpers for the end-to-end tests: the real binary on an X server of the test's own, driven
# with xdotool as a player would.
set -euo pipefail
# xdotool matches window names in the locale's encoding: the Japanese names need UTF-8, also
# when the caller has no locale set at all (a bare root shell or a CI container).
export LC_ALL=C.UTF-8

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# What the test started ends with it, the last started first: at_exit COMMAND
exit_actions=()
at_exit() {
  exit_actions=("$1" "${exit_actions[@]}")
}
run_exit_actions() {
  local action
  for action in "${exit_actions[@]}"; do eval "$action" 2>/dev/null || true; done
}
trap run_exit_actions EXIT

# Starts an X server of the test's own and points DISPLAY at it, also when the player has a
# display: the keys, names and Alt+F4 a test types must never reach the player's windows. Xvfb
# names its display once it takes connections, so tests run side by side never meet on one
# display. By default Xvfb picks a free display itself; PIMLET_E2E_DISPLAYS="200-299" (or one
# number) keeps the tests to the displays of that range, the first one free, so that runs side
# by side can be given ranges of their own: start_x_server [XVFB OPTIONS...]
start_x_server() {
  local dir n
  dir=$(mktemp -d)
  at_exit "rm -rf '$dir'"
  if [ -z "${PIMLET_E2E_DISPLAYS:-}" ]; then
    start_xvfb "$dir" "" "$@" || fail "$xvfb_said"
  else
    local started=""
    display_range
    for n in $(seq "$range_first" "$range_last"); do
      display_taken "$n" && continue
      # Another server may take the number between the look and the start: then the next.
      start_xvfb "$dir" ":$n" "$@" && started=1 && break
    done
    [ -n "$started" ] || fail "no display of PIMLET_E2E_DISPLAYS=$PIMLET_E2E_DISPLAYS is free"
  fi
  own_display=":$xvfb_number"
  export DISPLAY=$own_display
  # The game on this X server only, with none of the player's session around it: no Wayland,
  # no input method, and no session bus (neither the player's nor one launched on demand,
  # which would write into the home folder).
  export QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled:
  unset WAYLAND_DISPLAY QT_IM_MODULE XMODIFIERS
}

# The first and last display number of PIMLET_E2E_DISPLAYS ("FIRST-LAST" or one number) go to
# $range_first and $range_last.
display_range() {
  local range=$PIMLET_E2E_DISPLAYS
  [[ $range =~ ^([0-9]+)(-([0-9]+))?$ ]] ||
    fail "PIMLET_E2E_DISPLAYS is '$range', not a range of display numbers such as 200-299"
  range_first=$((10#${BASH_REMATCH[1]}))
  range_last=$((10#${BASH_REMATCH[3]:-${BASH_REMATCH[1]}}))
  [ "$range_first" -le "$range_last" ] || fail "PIMLET_E2E_DISPLAYS=$range runs backwards"
}

# True when an X server has display N, or left its lock file or socket behind.
display_taken() {
  [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ]
}

# Starts Xvfb on DISPLAY (empty: one it picks) and waits until it takes connections: its number
# goes to $xvfb_number; when it ends before, what it said goes to $xvfb_said and the status is
# 1: start_xvfb DIR DISPLAY [XVFB OPTIONS...]
start_xvfb() {
  local dir=$1 display=$2 pid
  shift 2
  : >"$dir/display"
  # -noreset: an X server whose last client leaves resets itself, and a game started in that
  # moment (the next game of a test, after the first one ended) finds no server answering.
  # shellcheck disable=SC2086 # no display given: no word
  Xvfb $display -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset "$@" 3>"$dir/display" \
    >"$dir/log" 2>&1 &
  pid=$!
  xvfb_number=""
  for _ in $(seq 200); do
    read -r xvfb_number <"$dir/display" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$xvfb_number" ]; then
    kill "$pid" 2>/dev/null
    xvfb_said="Xvfb did not start${display:+ on $display}: $(cat "$dir/log")"
    return 1
  fi
  at_exit "kill $pid"
}

# Starts a window manager on the test's X server and waits until it manages windows:
# start_window_manager NAME (openbox, xfwm4, mutter), or nothing for the bare X server.
start_window_manager() {
  local name=${1:-} dir pid
  [ -n "$name" ] || return 0
  [ -n "${own_display:-}" ] || fail "no X server of the test's own"
  dir=$(mktemp -d)
  at_exit "rm -rf '$dir'"
  case $name in
    # Its stock configuration, whatever the player keeps in theirs.
    openbox) XDG_CONFIG_HOME=$dir openbox --sm-disable >"$dir/log" 2>&1 & ;;
    # xfwm4 reads its settings over a session bus: one of its own, which the game does not see.
    xfwm4)
      env -u DBUS_SESSION_BUS_ADDRESS HOME=$dir XDG_CONFIG_HOME=$dir \
        dbus-run-session -- xfwm4 --sm-client-disable >"$dir/log" 2>&1 &
      ;;
    # mutter's X11 mode, as GNOME runs it: its settings in memory, nothing written to a home.
    mutter)
      GSETTINGS_BACKEND=memory HOME=$dir XDG_CONFIG_HOME=$dir mutter --replace --x11 --sm-disable \
        >"$dir/log" 2>&1 &
      ;;
    *) fail "no window manager '$name' for the tests" ;;
  esac
  pid=$!
  at_exit "kill $pid"
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$pid" 2>/dev/null || fail "$name did not start: $(cat "$dir/log")"
    sleep 0.05
  done
  fail "$name did not take the screen"
}

# Starts the game in a fresh play folder, on the test's X server (started here if the test
# has none yet): start_game BINARY [FILES TO COPY...]. Its strip is the one of its process: a
# game the test ended before may leave its windows a moment after it.
start_game() {
  local binary=$1
  shift
  [ -n "${own_display:-}" ] || start_x_server
  play=$(mktemp -d)
  at_exit "rm -rf '$play'"
  [ $# -gt 0 ] && cp "$@" "$play/"
  (cd "$play" && exec "$binary" >"$play/stdout.txt" 2>"$play/stderr.txt") &
  game_pid=$!
  at_exit "kill $game_pid"
  main_window=$(game_window '^Form1$' 10) || {
    local state="it runs"
    kill -0 "$game_pid" 2>/dev/null || state="it ended"
    fail "the main window did not open ($state; its standard error: $(tail -c 2000 "$play/stderr.txt"))"
  }
}

# Waits up to SECONDS for a window xdotool's search finds and prints the id of the first:
# find_window SECONDS SEARCH_OPTIONS... A window that goes while xdotool looks at it (a menu,
# a program that just ended) ends its search with an error, --sync too: then it looks again.
find_window() {
  local tries=$(($1 * 20)) found
  shift
  for _ in $(seq "$tries"); do
    found=$(xdotool search "$@" 2>/dev/null | head -n 1) || found=""
    [ -n "$found" ] && echo "$found" && return 0
    sleep 0.05
  done
  return 1
}

# Waits up to SECONDS for a window of the game ($game_pid, where the test knows it) with a
# name that matches, and prints its id: game_window NAME_PATTERN SECONDS
game_window() {
  local pid=()
  [ -z "${game_pid:-}" ] || pid=(--pid "$game_pid")
  # --all: the name and the pid, not either.
  find_window "$2" --all --onlyvisible "${pid[@]}" --name "$1"
}

# Gives the main window the keyboard, as a click would.
focus_main() {
  xdotool windowfocus --sync "$main_window" 2>/dev/null || xdotool windowfocus "$main_window"
}

e2e_dir=$(dirname "${BASH_SOURCE[0]}")

# Shows the keyboard window, whose id goes to $keyboard for the players that read the letters
# off it, and starts a game from the strip: on return the first letter is wanted. The strip gets
# the keys by focus_main, or by the function named: start_play_with_keyboard [FOCUS_FUNCTION]
start_play_with_keyboard() {
  local focus=${1:-focus_main}
  $focus
  xdotool key F7
  keyboard=$(game_window '^キーボード$' 5) || fail "F7 did not show the keyboard"
  $focus
  xdotool key F1
  wait_for_letters
}

# Waits for the countdown a start began (3, 2, 1, then the letters): on return the keyboard
# lights the first letter.
wait_for_letters() {
  local said
  said=$(/usr/bin/python3 "$e2e_dir/play_game.py" --countdown "$keyboard" 2>&1) || fail "${said#FAIL: }"
}

# Waits until the name entry, a window of the game's without a caption, has the keys.
wait_for_name_entry() {
  local w
  for _ in $(seq 100); do
    w=$(xdotool getwindowfocus 2>/dev/null) || w=""
    if [ -n "$w" ] && [ "$w" != "$main_window" ] &&
      [[ $(xprop -id "$w" WM_CLASS 2>/dev/null) == *'"pimlet'* ]] &&
      [[ $(xprop -id "$w" _NET_WM_NAME 2>/dev/null) =~ ^_NET_WM_NAME\(UTF8_STRING\)\ =\ ?$ ]]; then
      return 0
    fi
    sleep 0.05
  done
  fail "the name entry did not take the keys: they are on ${w:-no window}"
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

# Qt's menu is a window of the game's class that the window manager does not manage.
# A window that goes during the search (the last menu) fails it: the callers look again.
menus() {
  local w info
  for w in $(xdotool search --onlyvisible --class pimlet 2>/dev/null); do
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    [[ $info == *"Override Redirect State: yes"* ]] && echo "$w"
  done
  return 0
}
# Right-clicks the middle of the strip ($main_window) and waits for the command menu; its id
# goes to $menu. From then on Qt gives the menu every key of the game's windows. Each click is
# a little off the last one: two at one place within the double-click time are a double click.
right_clicks=0
right_click_strip() {
  eval "$(geometry_of "$main_window")"
  right_clicks=$((right_clicks + 1))
  xdotool mousemove $((X + WIDTH / 2 + (right_clicks % 2 ? 16 : -16))) $((Y + HEIGHT / 2)) click 3
  for _ in $(seq 100); do
    menu=$(menus | head -n 1)
    [ -n "$menu" ] && return 0
    sleep 0.05
  done
  fail "a right-click on the strip opened no menu"
}

# The captions of the strip's command menu, one a line in the menu's order, as the game's table
# of commands lists them (a caption in double quotes after its action).
menu_captions() {
  local captions
  captions=$(grep -rhoE '^ *\{Action::[A-Za-z]+, "[^"]*"' "$source_dir/src" | sed 's/^[^"]*"//; s/"$//')
  [ -n "$captions" ] || fail "no table of the menu's commands under $source_dir/src"
  echo "$captions"
}

# Opens the strip's command menu and chooses the item of the caption with the keys, reading
# which item the menu highlights: choose_from_menu CAPTION
choose_from_menu() {
  local captions item said
  captions=$(menu_captions)
  item=$(grep -nxF -- "$1" <<<"$captions" | cut -d: -f1)
  [ -n "$item" ] || fail "the menu has no item $1: $(tr '\n' ' ' <<<"$captions")"
  right_click_strip
  said=$(/usr/bin/python3 "$e2e_dir/choose_item.py" "$menu" $((item - 1)) "$(wc -l <<<"$captions")" \
    2>&1) || fail "choosing $1: ${said#FAIL: }"
}

# The wine prefix WINEPREFIX, made once for the tests that share it and for the Windows user
# USER, one test at a time: make_wine_prefix
make_wine_prefix() {
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    [ -e "$WINEPREFIX/.made" ] && [ -d "$WINEPREFIX/drive_c/users/$USER" ] ||
      { wineboot -i >/dev/null 2>&1 && wineserver -w && touch "$WINEPREFIX/.made"; }
  ) 9>"$WINEPREFIX.lock"
}
