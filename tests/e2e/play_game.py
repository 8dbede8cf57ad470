#!/usr/bin/python3
"""Plays one whole game of the real Pimlet as a player would: it reads the letter to type from
the on-screen keyboard, which lights the key of the next letter, and types it with xdotool.

Usage: play_game.py KEYBOARD_WINDOW_ID LETTERS_TO_TYPE
"""
import io
import subprocess
import sys
import time

from PIL import Image

TWIPS_PER_PIXEL = 15
FRAME_LEFT = 120  # the keys lie in a frame at 120, 0 twips
ROWS = [  # (top, left of the first key, letters), in twips
    (480, 480, "qwertyuiop"),
    (720, 600, "asdfghjkl"),
    (960, 720, "zxcvbnm"),
]


CLIENT = (4065 // TWIPS_PER_PIXEL, 1665 // TWIPS_PER_PIXEL)  # the keyboard window's inside


def client_origin(image):
    """Where the window's inside starts in its picture: at once, or inside the frame that the
    window draws itself (as under wine), as wide on the left as on the right, and under the
    caption bar, one colour from the frame down."""
    width, height = image.size
    side = (width - CLIENT[0]) // 2
    if side <= 0:
        return 0, 0
    top = side
    while top < height - 1 and image.getpixel((side, top + 1)) == image.getpixel((side, side)):
        top += 1
    return side, top + 1


def key_probes(origin=(0, 0)):
    """A point inside each letter key, clear of its bevel and its caption."""
    for top, first_left, letters in ROWS:
        for i, letter in enumerate(letters):
            left = FRAME_LEFT + first_left + 240 * i
            yield letter, (origin[0] + left // TWIPS_PER_PIXEL + 4,
                           origin[1] + top // TWIPS_PER_PIXEL + 4)


def grab(window):
    shot = subprocess.run(["import", "-window", window, "ppm:-"], check=True,
                          capture_output=True).stdout
    return Image.open(io.BytesIO(shot)).convert("RGB")


def lit_letters(image):
    """Letters whose key differs from the plain key face (the most common colour)."""
    colours = {letter: image.getpixel(p) for letter, p in key_probes(client_origin(image))}
    faces = sorted(colours.values(), key=list(colours.values()).count)
    face = faces[-1]
    return [letter for letter, c in colours.items() if c != face]


def press_here(letter):
    subprocess.run(["xdotool", "key", letter], check=True)


def play(window, count, press=press_here):
    """Types the COUNT letters the keyboard window lights, each through PRESS; returns them."""
    typed = ""
    for _ in range(count):
        deadline = time.monotonic() + 5
        while True:
            lit = lit_letters(grab(window))
            if len(lit) == 1:
                break
            if time.monotonic() > deadline:
                raise RuntimeError(f"after {typed!r} the keyboard lights {lit}, not one key")
            time.sleep(0.05)
        press(lit[0])
        typed += lit[0]
        time.sleep(0.12)  # the game judges the key and repaints before the next look
    return typed


def main():
    try:
        print(play(sys.argv[1], int(sys.argv[2])))
    except RuntimeError as e:
        sys.exit(f"FAIL: {e}")


if __name__ == "__main__":
    main()
