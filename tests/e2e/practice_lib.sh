# What the practice game's end-to-end tests share, sourced after lib.sh: the benchmark's filler,
# the history read back, the name entry and the two played games that slip one letter.

# The benchmark's filler beside the game as $filler, or the test is skipped: need_filler
# (after binary is set)
need_filler() {
  filler=$(dirname "$binary")/../bench/pimlet_history_fill
  if [ ! -x "$filler" ]; then
    echo "SKIP: no pimlet_history_fill beside the game (a build without the benchmark)"
    exit 77
  fi
}

results_closed() {
  for _ in $(seq 50); do
    [ -z "$(xdotool search --onlyvisible --name '^成績' 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  fail "the results window stayed open"
}

# The kind and the letters hit of each game in the history, once it holds COUNT games:
# stored_games COUNT
stored_games() {
  /usr/bin/python3 - "$play/pimlet.sqlite" "$1" <<'PY'
import os, sqlite3, sys, time
# The game is written just after its results are shown.
for _ in range(200):
    if os.path.exists(sys.argv[1]):
        db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
        try:
            if db.execute("SELECT count(*) FROM games").fetchone()[0] >= int(sys.argv[2]):
                break
        except sqlite3.OperationalError:
            pass  # no table yet
        db.close()
    time.sleep(0.05)
for kind, wanted in db.execute(
        "SELECT kind, (SELECT group_concat(wanted, '') FROM (SELECT wanted FROM keystrokes "
        "WHERE game = games.id AND hit = 1 ORDER BY seq)) FROM games ORDER BY id"):
    print(kind, wanted)
PY
}

# Ends a game's name entry with a name, and waits until the results close and the ranking
# holds that many names: enter_name NAMES_STORED
enter_name() {
  wait_for_name_entry
  xdotool type --delay 40 "Tester"
  xdotool key Return
  results_closed
  for _ in $(seq 100); do
    [ "$(grep -c ' Tester' "$play/pimlet.log" 2>/dev/null)" = "$1" ] && return 0
    sleep 0.05
  done
  fail "the ranking holds $(grep -c ' Tester' "$play/pimlet.log" 2>/dev/null) names, not $1"
}

# Two games from the strip in which one letter is slipped and slow every time it is wanted (the
# first letter of the first game, whichever the draw made it), each ended with a name; sets
# slipped to that letter and checks that both are stored as standard games:
# play_slipped_games (after start_play_with_keyboard)
play_slipped_games() {
  local game played stored
  slipped=first
  for game in 1 2; do
    played=$(/usr/bin/python3 "$here/slip_game.py" "$keyboard" "$main_window" 51 0 0.12 "$slipped") ||
      fail "$played"
    [ "$slipped" != first ] || slipped=$(head -c 1 <<<"$played")
    game_window '^成績$' 5 >/dev/null || fail "no results window after game $game"
    # With fewer than ten results in the ranking each game asks for a name: Enter takes it and
    # closes the results.
    enter_name "$game"
    focus_main
    [ "$game" = 2 ] || { xdotool key F1; wait_for_letters; }
  done
  stored=$(stored_games 2)
  [ "$(grep -c '^standard ' <<<"$stored")" = 2 ] || fail "the two games are stored as '$stored'"
}
