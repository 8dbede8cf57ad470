#!/usr/bin/env bash
# 苦手キー練習 through the real binary under Openbox: two games in which every E is slipped and
# slow, then the practice game from the strip's menu, its second item. It draws E more often
# than the even 51/26, its results say 練習, the ranking file stays byte for byte as it was, and
# the history keeps it as a practice game.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2
here=$(dirname "$0")

start_x_server
start_window_manager openbox
start_game "$binary" "$source_dir"/assets/*.gif

results_closed() {
  for _ in $(seq 50); do
    [ -z "$(xdotool search --onlyvisible --name '^成績' 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  fail "the results window stayed open"
}
stored_games() {
  /usr/bin/python3 - "$play/pimlet.sqlite" "$1" <<'PY'
import os, sqlite3, sys, time
# The game is written just after its results are shown.
for _ in range(100):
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

start_play_with_keyboard
for game in 1 2; do
  played=$(/usr/bin/python3 "$here/slip_game.py" "$keyboard" 51 0 0.12 e) || fail "$played"
  timeout 5 xdotool search --sync --onlyvisible --name '^成績$' >/dev/null ||
    fail "no results window after game $game"
  # With fewer than ten results in the ranking each game asks for a name: Enter takes it and
  # closes the results.
  sleep 0.5
  xdotool type --delay 40 "Tester"
  xdotool key Return
  results_closed
  focus_main
  [ "$game" = 2 ] || { xdotool key F1; sleep 4.3; }
done
sleep 2.5 # the second name is stored within 2 s
[ -f "$play/pimlet.log" ] || fail "the standard games left no ranking file"
stored=$(stored_games 2)
[ "$(grep -c '^standard ' <<<"$stored")" = 2 ] || fail "the two games are stored as '$stored'"
grep -q e <<<"$stored" || fail "no E was wanted in the two games: '$stored'"
ranking_before=$(sha256sum "$play/pimlet.log")

eval "$(geometry_of "$main_window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
sleep 0.5
xdotool key Down Down Return
sleep 4.3
played=$(/usr/bin/python3 "$here/slip_game.py" "$keyboard" 51 0 0.12) || fail "$played"
typed=$(head -n 1 <<<"$played")
timeout 5 xdotool search --sync --onlyvisible --name '^成績 \(練習\)$' >/dev/null ||
  fail "the practice game's results do not say 練習"
sleep 2.5
[ "$(sha256sum "$play/pimlet.log")" = "$ranking_before" ] || fail "the practice game changed pimlet.log"
stored=$(stored_games 3)
last=$(tail -n 1 <<<"$stored")
[ "${last%% *}" = practice ] || fail "the third game is stored as '$last'"
[ "${last#* }" = "$typed" ] || fail "the practice game's letters stored are not those typed"
es=$(tr -cd e <<<"$typed" | wc -c)
# E's share is about 0.11 here: 5 to 6 of 51 at the mean; the even draw gives 1.96.
[ "$es" -ge 3 ] || fail "E came $es times in the practice game ($typed)"
echo "PASS: 苦手キー練習 drew E $es times in 51 (even: 1.96), said 練習, left pimlet.log alone, stored as practice"
