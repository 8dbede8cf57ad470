#!/usr/bin/env bash
# The statistics through the real binary under Openbox: a game with a slip before every tenth
# letter is stored in the history with each of its keys; a right-click on the strip opens the
# menu of the commands, Escape closes it with nothing done, and its item 統計 shows the
# statistics window with the slipped letters' keys tinted; `pimlet --stats` in the same folder
# shows 統計 alone, the same, and ends when it is closed.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2
here=$(dirname "$0")

start_x_server
start_window_manager openbox
start_game "$binary" "$source_dir"/assets/*.gif

start_play_with_keyboard
played=$(/usr/bin/python3 "$here/slip_game.py" "$keyboard" "$main_window" 51 10) || fail "$played"
typed=$(head -n 1 <<<"$played")
slips=$(tail -n +2 <<<"$played")
[ ${#typed} -eq 51 ] || fail "typed ${#typed} letters"
[ "$(wc -l <<<"$slips")" -eq 5 ] || fail "made the slips '$slips'"
find_window 5 --onlyvisible --name '^成績$' >/dev/null ||
  fail "no results window after the 51st letter"

# The history holds the game: every key in order, the slips as misses where they were made.
stored=$(/usr/bin/python3 - "$play/pimlet.sqlite" <<'PY'
import os, sqlite3, sys, time
# The game is written just after its results are shown.
for _ in range(100):
    if os.path.exists(sys.argv[1]):
        db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
        try:
            if db.execute("SELECT count(*) FROM games").fetchone()[0] > 0:
                break
        except sqlite3.OperationalError:
            pass  # no table yet
        db.close()
    time.sleep(0.05)
print(db.execute("PRAGMA integrity_check").fetchone()[0])
print(db.execute("SELECT count(*) FROM games").fetchone()[0])
print("".join(w for (w,) in db.execute("SELECT wanted FROM keystrokes WHERE hit = 1 ORDER BY seq")))
for wanted, typed in db.execute("SELECT wanted, typed FROM keystrokes WHERE hit = 0 ORDER BY seq"):
    print(wanted, typed)
PY
) || fail "the history cannot be read: $stored"
[ "$(sed -n 1p <<<"$stored")" = ok ] || fail "the history fails its integrity check: $stored"
[ "$(sed -n 2p <<<"$stored")" = 1 ] || fail "the history holds $(sed -n 2p <<<"$stored") games"
[ "$(sed -n 3p <<<"$stored")" = "$typed" ] || fail "the hits stored are not the letters typed"
[ "$(tail -n +4 <<<"$stored")" = "$slips" ] || fail "the misses stored are not the slips made"

# The name entry of a first place closes the results too: the strip is enabled again.
wait_for_name_entry
xdotool type --delay 40 "Tester"
xdotool key Return
for _ in $(seq 50); do
  [ -z "$(xdotool search --onlyvisible --name '^成績$' 2>/dev/null)" ] && break
  sleep 0.05
done
focus_main
right_click_strip
place_before=$(geometry_of "$main_window")
xdotool key Escape
for _ in $(seq 50); do
  [ -z "$(menus)" ] && break
  sleep 0.05
done
[ -z "$(menus)" ] || fail "Escape left the menu open"
[ "$(geometry_of "$main_window")" = "$place_before" ] || fail "the right-click moved the strip"

choose_from_menu 統計
statistics=$(game_window '^統計$' 5) ||
  fail "the menu's 統計 opened no statistics window"
kill -0 "$game_pid" || fail "the game ended"

# The slipped letters' keys are tinted, a letter hit without a slip is white.
slipped=$(cut -d' ' -f1 <<<"$slips" | sort -u | tr -d '\n')
clean=$(tr -d "$slipped" <<<"$typed" | head -c 1)
expected=""
for ((i = 0; i < ${#slipped}; i++)); do expected+="${slipped:i:1} tinted"$'\n'; done
[ -n "$clean" ] && expected+="$clean white"
expected=${expected%$'\n'}
# The keys as the window shows them, once they are as expected or after 5 s, when the window
# has long been drawn: keys_seen WINDOW
keys_seen() {
  local seen
  for _ in $(seq 50); do
    seen=$(/usr/bin/python3 "$here/stats_keys.py" "$1" "$slipped$clean")
    [ "$seen" = "$expected" ] && break
    sleep 0.1
  done
  echo "$seen"
}
seen=$(keys_seen "$statistics")
[ "$seen" = "$expected" ] || fail "the statistics window's keys are '$seen', not '$expected'"
echo "PASS: slips $(tr '\n' ',' <<<"$slips") stored and tinted; the menu opens the statistics window"

# The statistics alone, in the same folder: no strip, and closing the window ends the program.
xdotool windowactivate --sync "$statistics" key alt+F4
for _ in $(seq 50); do
  [ -z "$(xdotool search --onlyvisible --name '^統計$' 2>/dev/null)" ] && break
  sleep 0.05
done
kill -0 "$game_pid" || fail "closing the statistics window ended the game"
xdotool windowactivate --sync "$main_window" key alt+F4
wait_for_exit "$game_pid" 2 || fail "Alt+F4 did not end the game"
(cd "$play" && exec "$binary" --stats >"$play/stats-stdout.txt" 2>"$play/stats-stderr.txt") &
stats_pid=$!
at_exit "kill $stats_pid"
alone=$(find_window 10 --all --onlyvisible --pid "$stats_pid" --name '^統計$') ||
  fail "pimlet --stats showed no statistics window"
[ -z "$(xdotool search --all --onlyvisible --pid "$stats_pid" --name '^Form1$' 2>/dev/null)" ] ||
  fail "pimlet --stats showed the strip"
seen=$(keys_seen "$alone")
[ "$seen" = "$expected" ] || fail "pimlet --stats shows the keys '$seen', not '$expected'"
xdotool windowactivate --sync "$alone"
xdotool key alt+F4
wait_for_exit "$stats_pid" 2 || fail "closing the statistics window did not end pimlet --stats"
echo "PASS: pimlet --stats shows 統計 alone and ends with it"
