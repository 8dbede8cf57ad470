#!/usr/bin/env bash
# A mended key drifts back to its even share, through the real binary under Openbox: two games
# played in which one letter is slipped and slow every time it is wanted (the first letter of
# the first game), then twenty clean games, then 苦手キー練習 from the strip's menu. The
# letter's share of the practice draw, as the game makes it from the file, is well above the
# even share after the two games, less than half again as much after ten clean ones and
# within a tenth of it after twenty; the practice game played then draws it no more often than
# the even draw does, says 練習 and is stored as practice.
#
# The two games are played; the clean games are written by the benchmark's filler through the
# game's own history (a player hitting every letter in turn 250 ms after it came, no miss), which
# stores them as the game stores a game, in a minute less than playing them would take. The
# shares are read with the same filler, which reads the file with the game's history and draws
# with the game's practice code: one practice game's 51 letters could not tell 1/26 from 1/9.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/practice_lib.sh"
binary=$1
source_dir=$2
here=$(dirname "$0")
need_filler

start_x_server
start_window_manager openbox
start_game "$binary" "$source_dir"/assets/*.gif

# The letter's share of the practice draw as the game makes it from the file now, beside the
# even share: share_of LETTER
share_of() {
  "$filler" --shares "$play" 0 1 1 | awk -v l="$1" '$1 == l { print $2 }'
}
# Whether a share lies between LOW and HIGH times the even share: within SHARE LOW HIGH
within() {
  awk -v s="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(s >= lo / 26 && s <= hi / 26) }'
}

start_play_with_keyboard
play_slipped_games

slipped_share=$(share_of "$slipped") || fail "the filler could not read the history"
# About three times the even share; twice or more even where the letter was wanted once in all.
within "$slipped_share" 1.5 26 ||
  fail "after two games slipping $slipped its share of the draw is $slipped_share, not 1.5 × 1/26"

# Ten games on, the two weigh 0.7^10 and 0.7^11 of the last game: what is left of them is a
# handful of old misses against the floor of the player's miss rate (2 %), about a quarter
# above the even share. Twenty games on they are out of recent play.
"$filler" --even "$play" 10 >/dev/null || fail "the clean games could not be stored"
drifting_share=$(share_of "$slipped")
within "$drifting_share" 0.9 1.5 ||
  fail "after ten clean games $slipped's share of the draw is $drifting_share, not 1/26 - 10 % to + 50 %"
"$filler" --even "$play" 10 >/dev/null || fail "the clean games could not be stored"
mended_share=$(share_of "$slipped")
within "$mended_share" 0.9 1.1 ||
  fail "after twenty clean games $slipped's share of the draw is $mended_share, not 1/26 ± 10 %"

choose_from_menu 苦手キー練習
wait_for_letters
typed=$(/usr/bin/python3 "$here/play_game.py" "$keyboard" "$main_window" 51) || fail "$typed"
game_window '^成績 \(練習\)$' 5 >/dev/null || fail "the practice game's results do not say 練習"
stored=$(stored_games 23)
last=$(tail -n 1 <<<"$stored")
[ "${last%% *}" = practice ] || fail "the last game is stored as '$last'"
[ "${last#* }" = "$typed" ] || fail "the practice game's letters stored are not those typed"
drawn=$(tr -cd "$slipped" <<<"$typed" | wc -c)
# The even draw gives 1.96 of 51 at the mean, and more than 10 about once in 50 000 games; a
# letter still at the share of the two games (about 1/9) 5.7.
[ "$drawn" -le 10 ] || fail "the mended $slipped came $drawn times in the practice game ($typed)"
echo "PASS: $slipped's share of the draw $slipped_share after two slipped games, $drifting_share" \
  "after ten clean ones, $mended_share after twenty (even: 0.0385); the practice game drew it" \
  "$drawn times in 51, said 練習 and was stored as practice"
