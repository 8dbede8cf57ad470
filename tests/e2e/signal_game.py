#!/usr/bin/python3
"""Plays one whole game of the real Pimlet as play_game.py does and sends the game a signal
10 ms after the 51st letter leaves, before the game has stored anything of it.

Usage: signal_game.py KEYBOARD_WINDOW_ID STRIP_WINDOW_ID GAME_PID SIGNAL_NAME
"""
import os
import signal
import subprocess
import sys
import time

from play_game import play


def main():
    window, strip, pid, name = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    number = getattr(signal, name)
    count = 0

    def press(letter):
        nonlocal count
        count += 1
        subprocess.run(["xdotool", "key", letter], check=True)
        if count == 51:
            time.sleep(0.01)
            os.kill(pid, number)

    try:
        print(play(window, strip, 51, press))
    except RuntimeError as e:
        sys.exit(f"FAIL: {e}")


if __name__ == "__main__":
    main()
