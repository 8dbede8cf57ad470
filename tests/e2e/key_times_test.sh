#!/usr/bin/env bash
# The time of each key through the real binary: a whole game typed with XTEST at known moments,
# the game stopped for 300 ms around every third key (the key pressed 100 ms into the stop), and
# every key's time in the history is its press less the press of the hit before it, within a
# millisecond, however late the game got to either key.
source "$(dirname "$0")/lib.sh"
binary=$1
source_dir=$2
here=$(dirname "$0")

start_x_server
start_game "$binary" "$source_dir"/assets/*.gif

start_play_with_keyboard
played=$(/usr/bin/python3 -B "$here/stalled_keys.py" "$game_pid" "$keyboard" "$main_window") || fail "$played"
find_window 5 --onlyvisible --name '^成績$' >/dev/null ||
  fail "no results window after the 51st letter"

/usr/bin/python3 - "$play/pimlet.sqlite" "$played" <<'PY' || fail "the keys' times are not the times they were pressed"
import os, sqlite3, sys, time
path, played = sys.argv[1], [line.split() for line in sys.argv[2].splitlines()]
# The game is written just after its results are shown.
for _ in range(100):
    if os.path.exists(path):
        db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
        try:
            if db.execute("SELECT count(*) FROM games").fetchone()[0] > 0:
                break
        except sqlite3.OperationalError:
            pass  # no table yet
        db.close()
    time.sleep(0.05)
stored = db.execute("SELECT typed, hit, ms FROM keystrokes ORDER BY seq").fetchall()
if [(t, int(h)) for t, h, _ in played] != [(t, h) for t, h, _ in stored]:
    sys.exit(f"stored {stored}, typed {played}")
# The first letter's time runs from the letters shown, which the player does not see to the
# millisecond; every later key's from the press of the hit before it.
errors, last_hit = [], None
for i, ((typed, hit, pressed), (_, _, ms)) in enumerate(zip(played, stored)):
    pressed = float(pressed)
    if last_hit is not None:
        gap = pressed - last_hit
        errors.append(abs(ms - gap))
        if abs(ms - gap) > 1.0:
            sys.exit(f"key {i} ({typed}): stored {ms} ms, pressed {gap:.3f} ms after the hit before")
    if hit == "1":
        last_hit = pressed
errors.sort()
print(f"{len(stored)} keys: each time off the presses by {errors[len(errors) // 2]:.2f} ms at the "
      f"median, {errors[-1]:.2f} ms at the most", file=sys.stderr)
PY
