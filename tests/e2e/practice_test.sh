#!/usr/bin/env bash
# 苦手キー練習 through the real binary under Openbox: two games in which one letter is slipped
# and slow every time it is wanted (the first letter of the first game, whichever the draw made
# it), then the practice game from the strip's menu. It draws that letter more often than the
# even 51/26, its results say 練習, the ranking file stays byte for byte as it was, and the
# history keeps it as a practice game.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/practice_lib.sh"
binary=$1
source_dir=$2
here=$(dirname "$0")

start_x_server
start_window_manager openbox
start_game "$binary" "$source_dir"/assets/*.gif

# Twelve more games of the same habit, the slipped letter wanted 9 times in each, each time
# slipped and then hit 1.9 s after it appeared, every other letter hit 30 ms after the one
# before: the practice weighs recent play, and a draw of 51 leans on a letter only as far as
# a few games' keys let it lean; with these the slipped letter takes about 0.39 of the draw,
# and the practice's count of it no longer turns on luck. Written as the game writes its
# games, after the two played: history_of_the_same_habit LETTER
history_of_the_same_habit() {
  /usr/bin/python3 - "$play/pimlet.sqlite" "$1" "$here" <<'PY'
import sqlite3, sys
sys.path.insert(0, sys.argv[3])
from slip_game import habit_keys
letter = sys.argv[2]
db = sqlite3.connect(sys.argv[1], timeout=10)
with db:
    last = db.execute("SELECT max(played_at) FROM games").fetchone()[0]
    for n in range(12):
        keys = habit_keys(letter, n)
        tenths = sum(ms for *_, ms in keys) // 100
        game = db.execute(
            "INSERT INTO games (played_at, kind, tenths, misses, max_combo, keystrokes, hits, "
            "best_so_far) VALUES (?, 'standard', ?, ?, 5, ?, 51, "
            "min(?, (SELECT best_so_far FROM games ORDER BY id DESC LIMIT 1)))",
            (last + 60 * (n + 1), tenths, len(keys) - 51, len(keys), tenths)).lastrowid
        db.executemany(
            "INSERT INTO keystrokes (game, seq, wanted, typed, hit, ms) VALUES (?, ?, ?, ?, ?, ?)",
            [(game, seq, *key) for seq, key in enumerate(keys)])
print(db.execute("SELECT count(*) FROM games").fetchone()[0])
PY
}

start_play_with_keyboard
play_slipped_games
stored=$(stored_games 2)
grep -q "$slipped" <<<"$stored" || fail "no $slipped was wanted in the two games: '$stored'"
ranking_before=$(sha256sum "$play/pimlet.log")
games=$(history_of_the_same_habit "$slipped") || fail "the games of the habit could not be written: $games"

choose_from_menu 苦手キー練習
wait_for_letters
played=$(/usr/bin/python3 "$here/slip_game.py" "$keyboard" "$main_window" 51 0 0.12) || fail "$played"
typed=$(head -n 1 <<<"$played")
game_window '^成績 \(練習\)$' 5 >/dev/null || fail "the practice game's results do not say 練習"
stored=$(stored_games $((games + 1)))
sleep 2.5 # no write of the ranking comes later either: a name's comes within 2 s
[ "$(sha256sum "$play/pimlet.log")" = "$ranking_before" ] || fail "the practice game changed pimlet.log"
last=$(tail -n 1 <<<"$stored")
[ "${last%% *}" = practice ] || fail "the last game is stored as '$last'"
[ "${last#* }" = "$typed" ] || fail "the practice game's letters stored are not those typed"
drawn=$(tr -cd "$slipped" <<<"$typed" | wc -c)
# The slipped letter's share is about 0.39 here: 20 of 51 at the mean, and fewer than 3 about
# once in a hundred million practice games; the even draw gives 1.96.
[ "$drawn" -ge 3 ] || fail "$slipped came $drawn times in the practice game ($typed)"
echo "PASS: 苦手キー練習 drew the slipped $slipped $drawn times in 51 (even: 1.96), said 練習," \
  "left pimlet.log alone, stored as practice"
