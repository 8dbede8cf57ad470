#!/usr/bin/env bash
# A miss is heard through the sound server: the game runs beside a PulseAudio server of the
# test's own whose only output is a null sink, recorded from its monitor. Five misses make five
# sounds; after F3 misses make none, and a second F3 brings them back. Stopped and started again
# during the game, the server plays the misses again. Without a server every miss still rings
# (the X bell) and the missing server is said once on standard error; a server started later
# plays them from then on.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2
here=$(dirname "$0")

command -v pulseaudio >/dev/null && command -v parec >/dev/null || {
  echo "SKIP: pulseaudio and parec (pulseaudio-utils) are needed"
  exit 77
}

# The server's files stay in a folder of the test's own, as root too (CI runs as root, where
# PulseAudio warns but runs in this per-user mode). start_sound_server SOCKET starts one that
# listens there, and waits until it answers; stop_sound_server ends it.
sound=$(mktemp -d)
chmod 700 "$sound"
at_exit "rm -rf '$sound'"
server_pid=""
start_sound_server() {
  cat >"$sound/server.pa" <<PA
load-module module-null-sink sink_name=heard rate=48000 channels=1
set-default-sink heard
load-module module-native-protocol-unix socket=$1 auth-anonymous=1
PA
  # No D-Bus either: the server would otherwise claim its name on the session bus.
  env -u DISPLAY DBUS_SESSION_BUS_ADDRESS="unix:path=$sound/no-bus" \
    HOME=$sound XDG_RUNTIME_DIR=$sound PULSE_RUNTIME_PATH=$sound/runtime PULSE_STATE_PATH=$sound/state \
    pulseaudio -n -F "$sound/server.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --realtime=no --high-priority=no --log-target=stderr 2>"$sound/server.log" &
  server_pid=$!
  for _ in $(seq 100); do PULSE_SERVER=unix:$1 pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "the test's sound server did not start: $(cat "$sound/server.log")"
}
stop_sound_server() {
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}
at_exit '[ -z "$server_pid" ] || stop_sound_server'
start_sound_server "$sound/native"
export PULSE_SERVER=unix:$sound/native

# Records the sink while the keys are pressed, until the sounds EXPECTED are in (at most 5 s)
# and 0.6 s after that, where one more would show: heard EXPECTED KEYS... prints "sounds peak
# seconds".
heard() {
  local expected=$1
  shift
  parec --raw --format=s16le --rate=48000 --channels=1 --latency-msec=20 --device=heard.monitor \
    >"$sound/take.raw" &
  local recorder=$!
  # The recording has begun once the silence before the keys reaches the file.
  for _ in $(seq 100); do [ -s "$sound/take.raw" ] && break; sleep 0.05; done
  sleep 0.2
  xdotool key --delay 300 "$@"
  for _ in $(seq 50); do
    [ "$expected" -gt 0 ] || break
    read -r count _ < <(/usr/bin/python3 "$here/count_sounds.py" "$sound/take.raw")
    [ "$count" -ge "$expected" ] && break
    sleep 0.1
  done
  sleep 0.6
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  /usr/bin/python3 "$here/count_sounds.py" "$sound/take.raw"
}

# How often the game said the TEXT on standard error, once it has said it (at most 5 s) and
# 0.3 s after that, where a second saying would show: said_times TEXT
said_times() {
  for _ in $(seq 50); do grep -q "$1" "$play/stderr.txt" && break; sleep 0.1; done
  sleep 0.3
  grep -c "$1" "$play/stderr.txt" || true
}

# The game uploads its sound a second after its window is up, and again to a server that comes
# back.
wait_for_upload() {
  for _ in $(seq "$1"); do pactl list short samples | grep -q pimlet-miss && return 0; sleep 0.1; done
  return 1
}

start_game "$binary" "$source_dir"/assets/*.gif
wait_for_upload 100 || fail "the game did not upload its miss sound"
focus_main

# Before the first F1 every typed character is a miss.
read -r count peak seconds < <(heard 5 q w e r t)
[ "$count" -eq 5 ] || fail "five misses made $count sounds (loudest sample $peak in $seconds s)"
loudest=$peak
xdotool key F3
read -r count peak seconds < <(heard 0 q w e r t)
[ "$count" -eq 0 ] || fail "after F3 five misses made $count sounds (loudest sample $peak)"
xdotool key F3
read -r count peak seconds < <(heard 2 a s)
[ "$count" -eq 2 ] || fail "after a second F3 two misses made $count sounds"
grep -q "sound server" "$play/stderr.txt" && fail "the game said: $(cat "$play/stderr.txt")"

# The server stops during the game: misses ring the bell, said once however many. A server
# started again on the same socket plays them again, without a restart of the game, said once.
stop_sound_server
xdotool key --delay 100 q w e r t
said=$(said_times "no sound server plays the miss sound (the sound server went away)")
[ "$said" -eq 1 ] || fail "with the server gone the game said it $said times: $(cat "$play/stderr.txt")"
start_sound_server "$sound/native"
# The game asks again at growing intervals, but within a second of a first failure.
restarted=$SECONDS
wait_for_upload 150 || fail "the game did not come back to the restarted server: $(cat "$play/stderr.txt")"
back_after=$((SECONDS - restarted))
read -r count peak seconds < <(heard 3 a s d)
[ "$count" -eq 3 ] || fail "after the server's restart three misses made $count sounds"
again=$(grep -c "the sound server answers again" "$play/stderr.txt" || true)
[ "$again" -eq 1 ] || fail "the sound's return was said $again times: $(cat "$play/stderr.txt")"
xdotool key alt+F4
wait_for_exit "$game_pid" 2 || fail "the game did not end"
echo "heard: 5 misses as 5 sounds (loudest sample $loudest), none after F3, 2 after F3 again;" \
  "server stopped and started: the sound back within ${back_after} s, 3 misses as 3 sounds"

# No server answers: the bell rings instead, and the game says so once however many misses.
export PULSE_SERVER=unix:$sound/late
start_game "$binary" "$source_dir"/assets/*.gif
focus_main
sleep 0.5
xdotool key --delay 100 q w e r t y
said=$(said_times "no sound server")
[ "$said" -eq 1 ] || fail "without a server the game said it $said times: $(cat "$play/stderr.txt")"
kill -0 "$game_pid" || fail "the game ended without a sound server"
echo "without a server: $(cat "$play/stderr.txt")"
# A server that starts later plays the sound from then on.
stop_sound_server
start_sound_server "$sound/late"
wait_for_upload 200 || fail "the game did not find a server started after it"
read -r count peak seconds < <(heard 2 z x)
[ "$count" -eq 2 ] || fail "with a server started later two misses made $count sounds"
echo "PASS: misses heard through the sound server, silenced by F3, back after the server's" \
  "restart; the bell without a server, the sound once one starts"
