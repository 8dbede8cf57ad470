#!/usr/bin/env bash
# 苦手キー練習 and 統計 on a history of the first schema with 100 000 games, through the real binary
# under Openbox. The statistics window is opened first, which begins bringing the file to the new
# schema, and the practice game is started while that runs: the strip keeps painting through the
# countdown, 3, 2 and 1 on time; once the file is brought over, the statistics window, opened
# before, fills itself (its keys take their colours) without being opened again; the practice
# game draws with the figures (the last twelve games slip Q and are slow on it, so that Q takes
# 0.38 of the draw), its letters waiting at the countdown's end for them if need be, and is
# stored as practice after every game of the old file.
#
# The old file is written by the benchmark's filler (--first-schema: the realistic games, as the
# first version of the game stored them), the twelve games of the habit after them with SQL as
# that version wrote its games.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/practice_lib.sh"
binary=$1
source_dir=$2
here=$(dirname "$0")
need_filler

old=$(mktemp -d)
at_exit "rm -rf '$old'"
"$filler" --first-schema "$old" 100000 >/dev/null || fail "the old history could not be written"
/usr/bin/python3 - "$old/pimlet.sqlite" "$here" <<'PY' || fail "the games of the habit could not be written"
import sqlite3, sys
sys.path.insert(0, sys.argv[2])
from slip_game import habit_keys
db = sqlite3.connect(sys.argv[1])
with db:
    last, played, best = db.execute(
        "SELECT max(id), max(played_at), min(best_so_far) FROM games").fetchone()
    for n in range(12):
        keys = habit_keys("q", n)
        tenths = sum(ms for *_, ms in keys) // 100
        best = min(best, tenths)
        game = last + n + 1
        db.execute("INSERT INTO games VALUES (?, ?, ?, ?, 5, ?)",
                   (game, played + 60 * (n + 1), tenths, len(keys) - 51, best))
        db.executemany("INSERT INTO keystrokes VALUES (?, ?, ?, ?, ?, ?)",
                       [(game, seq, *key) for seq, key in enumerate(keys)])
PY

start_x_server
start_window_manager openbox
start_game "$binary" "$source_dir"/assets/*.gif
mv "$old/pimlet.sqlite" "$play/"
version() {
  /usr/bin/python3 -c 'import sqlite3, sys; print(sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True).execute("PRAGMA user_version").fetchone()[0])' "$play/pimlet.sqlite"
}
[ "$(version)" = 1 ] || fail "the old history is at version $(version)"

focus_main
xdotool key F7
keyboard=$(game_window '^キーボード$' 5) || fail "F7 did not show the keyboard"
choose_from_menu 統計
statistics=$(game_window '^統計$' 5) || fail "the menu's 統計 opened no statistics window"
# The three side by side, none over another: the test reads the strip's and the keyboard's
# pixels.
xdotool windowmove --sync "$statistics" 0 0
xdotool windowmove --sync "$main_window" 1060 0
xdotool windowmove --sync "$keyboard" 0 720
opened_at=$(version)
focus_main
choose_from_menu 苦手キー練習

# From the start of the practice to its first letter: the strip's pictures and the file's
# version, every 50 ms. Prints the seconds to the first letter lit, to the version 2 first seen
# (or "none"), the most seconds the strip went without a change, and how many changes it showed.
watched=$(/usr/bin/python3 "$here/watch_countdown.py" "$keyboard" "$main_window" "$play/pimlet.sqlite") ||
  fail "${watched#FAIL: }"
read -r lit_s migrated_s still_s changes <<<"$watched"
awk -v t="$lit_s" 'BEGIN { exit !(t >= 3.4) }' || fail "the first letter came $lit_s s after the start"
awk -v t="$still_s" 'BEGIN { exit !(t < 1.5) }' ||
  fail "the strip did not change for $still_s s during the countdown ($changes changes)"
[ "$changes" -ge 3 ] || fail "the strip changed $changes times in the countdown"

# The statistics window fills itself once the file is brought over.
for _ in $(seq 200); do
  [ "$(version)" = 2 ] && break
  sleep 0.1
done
[ "$(version)" = 2 ] || fail "the history was not brought to the new schema in 20 s"
colours=""
for _ in $(seq 60); do
  colours=$(/usr/bin/python3 "$here/stats_keys.py" "$statistics" qa)
  [ "$(head -n 1 <<<"$colours")" = "q tinted" ] && break
  sleep 0.1
done
[ "$(head -n 1 <<<"$colours")" = "q tinted" ] ||
  fail "the statistics window opened during the migration does not show Q missed: $colours"

focus_main
typed=$(/usr/bin/python3 "$here/play_game.py" "$keyboard" "$main_window" 51) || fail "$typed"
game_window '^成績 \(練習\)$' 5 >/dev/null || fail "the practice game's results do not say 練習"
stored=""
for _ in $(seq 100); do
  stored=$(/usr/bin/python3 -c '
import sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
print(db.execute("SELECT count(*), sum(kind = ?) FROM games", ("practice",)).fetchone())
print(db.execute("SELECT kind FROM games ORDER BY id DESC LIMIT 1").fetchone()[0])
print("".join(w for (w,) in db.execute("SELECT wanted FROM keystrokes WHERE hit = 1 AND game = "
                                        "(SELECT max(id) FROM games) ORDER BY seq")))' "$play/pimlet.sqlite")
  [ "$(head -n 1 <<<"$stored")" = "(100013, 1)" ] && break
  sleep 0.05
done
[ "$(head -n 1 <<<"$stored")" = "(100013, 1)" ] ||
  fail "the history holds $(head -n 1 <<<"$stored") games and practice games, not 100 013 and 1"
[ "$(sed -n 3p <<<"$stored")" = "$typed" ] || fail "the practice game's letters stored are not those typed"

drawn=$(tr -cd q <<<"$typed" | wc -c)
# Q's share is 0.38: fewer than 3 of 51 about once in a hundred million games; the even draw,
# which only a history that cannot be read gives, has fewer than 3 seven times in ten.
[ "$drawn" -ge 3 ] || fail "the practice drew Q $drawn times ($typed), as if without the figures"
echo "PASS: the file brought over ${migrated_s} s after the practice's start (the window opened" \
  "at version $opened_at), the first letter at $lit_s s, the strip changing $changes times in" \
  "the countdown and never still for more than $still_s s; the statistics window filled itself;" \
  "the practice drew Q $drawn times in 51 with the figures"
