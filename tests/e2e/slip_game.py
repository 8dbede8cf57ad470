#!/usr/bin/python3
"""Plays one whole game of the real Pimlet with slips at known places: before every EVERY-th
letter it first types that letter's right-hand neighbour on the keyboard (a miss), then the
letter itself. Prints the letters typed, then one "wanted typed" line per slip. PAUSE is the
time between a slip and the letter after it in seconds (default 0.12). Each of the letters
ALWAYS (none by default) is slipped every time it is wanted, and hit only a second after its
slip, so that it is both missed and slow; ALWAYS "first" stands for the first letter the game
wants, whichever the draw made it.

Usage: slip_game.py KEYBOARD_WINDOW_ID STRIP_WINDOW_ID LETTERS_TO_TYPE EVERY [PAUSE [ALWAYS]]
"""
import subprocess
import sys
import time

from play_game import hit, next_letter, press_here

ROWS = ["qwertyuiop", "asdfghjkl", "zxcvbnm"]


def neighbour(letter):
    """The key to the right of the letter, or to its left at the end of a row."""
    for row in ROWS:
        at = row.find(letter)
        if at >= 0:
            return row[at + 1] if at + 1 < len(row) else row[at - 1]
    raise ValueError(letter)


def habit_keys(letter, n):
    """The keys (wanted, typed, hit, ms) of the n-th game of a player's habit: LETTER wanted 9
    times, each time slipped and then hit 1.9 s after it came, every other letter hit 30 ms
    after the one before; 60 keys, 51 hits."""
    others = [chr(c) for c in range(ord("a"), ord("z") + 1) if chr(c) != letter]
    keys = []
    for i in range(51):
        if i % 6 == 2:
            keys += [(letter, neighbour(letter), 0, 200), (letter, letter, 1, 1900)]
        else:
            wanted = others[(n * 42 + i) % len(others)]
            keys.append((wanted, wanted, 1, 30))
    return keys


def main():
    window, strip, count, every = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    pause = float(sys.argv[5]) if len(sys.argv) > 5 else 0.12
    always = sys.argv[6] if len(sys.argv) > 6 else ""
    typed, slips = "", []
    try:
        for n in range(1, count + 1):
            letter = next_letter(window, typed)
            if always == "first":
                always = letter
            if (every and n % every == 0) or letter in always:
                wrong = neighbour(letter)
                press_here(wrong)
                slips.append((letter, wrong))
                time.sleep(1.0 if letter in always else pause)  # the same letter stays lit
            if n < count:
                hit(strip, letter, typed, press_here)
            else:
                press_here(letter)
            typed += letter
    except RuntimeError as e:
        sys.exit(f"FAIL: {e}")
    print(typed)
    for wanted, wrong in slips:
        print(wanted, wrong)


if __name__ == "__main__":
    main()
