#!/usr/bin/python3
"""Plays one whole game of the real Pimlet with slips at known places: before every EVERY-th
letter it first types that letter's right-hand neighbour on the keyboard (a miss), then the
letter itself. Prints the letters typed, then one "wanted typed" line per slip. PAUSE is the
time between keys in seconds (default 0.12, the least the game needs to judge and repaint).
Each of the letters ALWAYS (none by default) is slipped every time it is wanted, and hit only
a second after its slip, so that it is both missed and slow.

Usage: slip_game.py KEYBOARD_WINDOW_ID LETTERS_TO_TYPE EVERY [PAUSE [ALWAYS]]
"""
import subprocess
import sys
import time

from play_game import grab, lit_letters

ROWS = ["qwertyuiop", "asdfghjkl", "zxcvbnm"]


def neighbour(letter):
    """The key to the right of the letter, or to its left at the end of a row."""
    for row in ROWS:
        at = row.find(letter)
        if at >= 0:
            return row[at + 1] if at + 1 < len(row) else row[at - 1]
    raise ValueError(letter)


def next_letter(window, typed):
    deadline = time.monotonic() + 5
    while True:
        lit = lit_letters(grab(window))
        if len(lit) == 1:
            return lit[0]
        if time.monotonic() > deadline:
            sys.exit(f"FAIL: after {typed!r} the keyboard lights {lit}, not one key")
        time.sleep(0.05)


def main():
    window, count, every = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    pause = float(sys.argv[4]) if len(sys.argv) > 4 else 0.12
    always = sys.argv[5] if len(sys.argv) > 5 else ""
    typed, slips = "", []
    for n in range(1, count + 1):
        letter = next_letter(window, typed)
        if (every and n % every == 0) or letter in always:
            wrong = neighbour(letter)
            subprocess.run(["xdotool", "key", wrong], check=True)
            slips.append((letter, wrong))
            time.sleep(1.0 if letter in always else pause)  # the miss is judged; the same letter stays lit
        subprocess.run(["xdotool", "key", letter], check=True)
        typed += letter
        time.sleep(pause)
    print(typed)
    for wanted, wrong in slips:
        print(wanted, wrong)


if __name__ == "__main__":
    main()
