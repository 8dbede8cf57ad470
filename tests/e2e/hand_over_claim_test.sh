#!/usr/bin/env bash
# Who owns a game folder. Every start in the folder finds the running game, whatever each start
# has of a session bus: the game on a session bus and a later start without one, and the other
# way round, hand over, one game. And nothing another user left in the temporary folder keeps
# the game from starting or hears its launches: without XDG_RUNTIME_DIR, another user (nobody)
# having made the foreseeable names there first (Qt's runtime folder, the game's own folder, a
# claim naming a live process with a socket beside it that answers "ok"), the game starts all
# the same, later starts hand over to it, and the planted sockets hear nothing. A runtime folder
# too deep for a socket's address is passed over likewise.
source "$(dirname "$0")/lib.sh"
binary=$1

command -v dbus-daemon >/dev/null || {
  echo "SKIP: dbus-daemon is needed"
  exit 77
}

work=$(mktemp -d)
at_exit "rm -rf '$work'"
chmod 755 "$work"
mkdir -m 700 "$work/runtime" "$work/home"
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home XDG_DATA_HOME=$work/data

start_x_server
dbus-daemon --session --nofork --address="unix:path=$work/bus" >/dev/null 2>&1 &
at_exit "kill $!"
for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.05; done
[ -S "$work/bus" ] || fail "the session bus did not start"
bus=unix:path=$work/bus
none=disabled:

# start_again BUS [OPTION]: a start in the game's folder on BUS (or none), which must hand over
# to the running game and end, 0, without a word.
start_again() {
  local status=0
  (cd "$play" && DBUS_SESSION_BUS_ADDRESS=$1 timeout 10 "$binary" ${2:-} \
    >"$play/again.out" 2>"$play/again.err") || status=$?
  [ "$status" -eq 0 ] ||
    fail "$what: the start again ended with status $status (124: it ran as a game of its own): $(cat "$play/again.err")"
  ! said "$play/again.err" || fail "$what: the start again said: $(cat "$play/again.err")"
}
# True when the game said anything on standard error besides Qt's own word on a missing or
# foreign runtime folder (Qt looks for one itself, whatever the game does): said FILE
said() { grep -v '^QStandardPaths: ' "$1" | grep -q .; }
strips() { xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | wc -l; }
# One game: a single strip, the statistics window of --stats the running game's, and the game
# never told of a second copy.
expect_one_game() {
  local stats
  stats=$(find_window 5 --onlyvisible --name '^統計$') ||
    fail "$what: pimlet --stats opened no statistics window"
  [ "$(xdotool getwindowpid "$stats")" = "$game_pid" ] ||
    fail "$what: the statistics window is not the running game's"
  [ "$(strips)" -eq 1 ] || fail "$what: $(strips) strips on the screen"
  kill -0 "$game_pid" || fail "$what: the running game ended"
  ! said "$play/stderr.txt" || fail "$what: the game said: $(cat "$play/stderr.txt")"
}
end_game() {
  kill "$game_pid"
  wait_for_exit "$game_pid" 3 || fail "$what: the game did not end"
  for _ in $(seq 50); do [ "$(strips)" -eq 0 ] && [ -z "$(xdotool search --name '^統計$' 2>/dev/null)" ] && break; sleep 0.1; done
}

# The game in its data folder on BUS, later starts on LATER: trial BUS LATER WHAT
trial() {
  what=$3
  DBUS_SESSION_BUS_ADDRESS=$1 start_game "$binary"
  start_again "$2"
  start_again "$2" --stats
  expect_one_game
  echo "$what: handed over, one game"
  end_game
}
trial "$bus" "$none" "the game on a session bus, a start without one"
trial "$none" "$bus" "the game without a session bus, a start on one"

# Another user's names in the temporary folder, made before the player's first start.
if [ "$(id -u)" -ne 0 ] || ! id nobody >/dev/null 2>&1 || ! command -v setpriv >/dev/null; then
  echo "SKIP: the rest needs root, setpriv and the user nobody"
  exit 77
fi
unset XDG_RUNTIME_DIR
export TMPDIR=$work/tmp
mkdir -m 1777 "$TMPDIR"
mkdir -m 700 "$work/theirs"
chown nobody: "$work/theirs"
as_other() { setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$@"; }
folder=$(realpath -m "$XDG_DATA_HOME/pimlet")
mark=$(printf %s "$folder" | sha256sum | cut -c1-16)
as_other mkdir -m 700 "$TMPDIR/runtime-$(id -un)"
as_other mkdir -m 777 "$TMPDIR/pimlet-$(id -u)"
planted=("$TMPDIR/pimlet-$mark" "$TMPDIR/runtime-$(id -un)/pimlet-$mark" "$TMPDIR/pimlet-$(id -u)/pimlet-$mark")
# A claim naming the server's own process beside each socket, and "ok" to whoever connects. The
# server's program file is named as the game's, so that a lock file's process looks like one.
cp "$(realpath /usr/bin/python3)" "$work/theirs/pimlet"
as_other "$work/theirs/pimlet" - "$work/theirs/heard" "${planted[@]}" >"$work/theirs/said" 2>&1 <<'EOF' &
import os, select, socket, sys
heard = open(sys.argv[1], "ab", 0)
sockets = []
for path in sys.argv[2:]:
    s = socket.socket(socket.AF_UNIX)
    s.bind(path)
    os.chmod(path, 0o777)
    s.listen(16)
    sockets.append(s)
    with open(path + ".lock", "w") as lock:
        lock.write(f"{os.getpid()}\npimlet\n{socket.gethostname()}\n")
print("ready", flush=True)
while True:
    for s in select.select(sockets, [], [])[0]:
        c, _ = s.accept()
        c.settimeout(1)
        c.sendall(b"ok\n")
        try:
            while data := c.recv(4096):
                heard.write(data)
        except OSError:
            pass
        c.close()
EOF
at_exit "kill $!"
for _ in $(seq 100); do grep -q ready "$work/theirs/said" && break; sleep 0.05; done
grep -q ready "$work/theirs/said" || fail "the other user's sockets did not start: $(cat "$work/theirs/said")"
for p in "${planted[@]}"; do [ -S "$p" ] && [ -f "$p.lock" ] || fail "nothing planted at $p"; done

what="no runtime folder, another user's claims in the temporary folder"
start_game "$binary"
claims=$HOME/.cache/pimlet-$(id -u)
[ -S "$claims/pimlet-$mark" ] && [ -f "$claims/pimlet-$mark.lock" ] ||
  fail "$what: the game's claim is not in a folder of the player's own: $(ls -la "$claims" 2>&1)"
[ "$(stat -c '%a %U' "$claims")" = "700 $(id -un)" ] ||
  fail "$what: the claims' folder is $(stat -c '%a %U' "$claims")"
# Later starts without a runtime folder, with another user's as their runtime folder, and with
# one of the player's that others may enter: all hand over to the game.
start_again "$none"
XDG_RUNTIME_DIR=$TMPDIR/runtime-$(id -un) start_again "$none"
mkdir -m 755 "$work/open"
XDG_RUNTIME_DIR=$work/open start_again "$none" --stats
expect_one_game
[ ! -s "$work/theirs/heard" ] || fail "$what: another user's socket heard: $(cat "$work/theirs/heard")"
echo "$what: the game started, later starts handed over, the planted sockets heard nothing"
end_game

# A runtime folder of the player's alone, but too deep for a socket's address (107 bytes): the
# claim and the socket go where the socket fits, and later starts find them there.
what="a runtime folder too deep for a socket"
deep=$work/runtime-$(printf 'd%.0s' $(seq 100))
mkdir -m 700 "$deep"
export XDG_RUNTIME_DIR=$deep
start_game "$binary"
[ -S "$claims/pimlet-$mark" ] || fail "$what: the socket is not in the player's other folder"
start_again "$none"
start_again "$none" --stats
expect_one_game
echo "$what: the claim and the socket in the player's other folder, later starts handed over"
end_game
echo "PASS: one game in a folder whatever the bus, and nothing of another user's in its way"
