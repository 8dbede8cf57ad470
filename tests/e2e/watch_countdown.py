#!/usr/bin/python3
"""Watches the real Pimlet from the start of a game to its first letter: every 50 ms the strip's
picture, the keyboard window's lit keys and the user_version of the history's file.

Usage: watch_countdown.py KEYBOARD_WINDOW_ID STRIP_WINDOW_ID HISTORY_FILE
Prints, in seconds from its own start: the first letter lit (after the keys were dark), the
version 2 first seen in the file or "none", and over the countdown's 3, 2 and 1
the longest the strip went without a change of its picture and how many changes it showed.
"""
import hashlib
import sqlite3
import sys
import time

from play_game import grab, lit_letters

COUNTDOWN_S = 3.6  # 3, 2 and 1 a second apart; the letters come at the fourth tick


def version(path):
    try:
        db = sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=0.01)
        try:
            return db.execute("PRAGMA user_version").fetchone()[0]
        finally:
            db.close()
    except sqlite3.Error:
        return None


def main():
    keyboard, strip, history = sys.argv[1:4]
    began = time.monotonic()
    migrated, dark, last, changed, still, changes = None, False, None, began, 0.0, 0
    while True:
        now = time.monotonic()
        if now - began > 15:
            sys.exit(f"FAIL: no letter lit {now - began:.1f} s after the start")
        picture = hashlib.sha1(grab(strip).tobytes()).digest()
        if now - began <= COUNTDOWN_S and picture != last:
            if last is not None:
                changes += 1
            still = max(still, now - changed)
            last, changed = picture, now
        if migrated is None and version(history) == 2:
            migrated = now - began
        lit = lit_letters(grab(keyboard))
        dark = dark or not lit
        if dark and len(lit) == 1:
            break
        time.sleep(0.05)
    print(f"{now - began:.2f}", "none" if migrated is None else f"{migrated:.2f}",
          f"{max(still, min(now - began, COUNTDOWN_S) - (changed - began)):.2f}", changes)


if __name__ == "__main__":
    main()
