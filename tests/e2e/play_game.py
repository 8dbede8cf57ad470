#!/usr/bin/python3
"""Plays one whole game of the real Pimlet as a player would: it reads the letter to type from
the on-screen keyboard, which lights the key of the next letter, and types it with xdotool.
After each hit but the last it waits until the strip has counted the letter (its caption
"残N文字" changes), so that the next look at the keyboard sees the next letter, however slow
the machine.

Usage: play_game.py KEYBOARD_WINDOW_ID STRIP_WINDOW_ID LETTERS_TO_TYPE
       play_game.py --countdown KEYBOARD_WINDOW_ID
The second form waits for the end of the countdown that F1 started: the keys darkened by the
start, then the key of the first letter lit.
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
# The strip's caption "残N文字" on its frame's top line, left of the stopwatch, which changes on
# its own every tenth; in pixels of the strip.
CAPTION_BOX = (0, 0, 110, 14)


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


def caption(strip):
    return grab(strip).crop(CAPTION_BOX).tobytes()


def wait_for(what, condition, seconds=5):
    """Looks again every 20 ms until CONDITION gives something; raises WHAT after SECONDS."""
    deadline = time.monotonic() + seconds
    while True:
        found = condition()
        if found:
            return found
        if time.monotonic() > deadline:
            raise RuntimeError(what())
        time.sleep(0.02)


def next_letter(window, typed):
    """The one letter the keyboard window lights."""
    seen = []

    def one_lit():
        seen[:] = lit_letters(grab(window))
        return seen[0] if len(seen) == 1 else None

    return wait_for(lambda: f"after {typed!r} the keyboard lights {seen}, not one key", one_lit)


def hit(strip, letter, typed, press):
    """Types the letter wanted through PRESS and waits until the strip has counted it."""
    before = caption(strip)
    press(letter)
    wait_for(lambda: f"after {typed + letter!r} the strip did not count the hit",
             lambda: caption(strip) != before)


def press_here(letter):
    subprocess.run(["xdotool", "key", letter], check=True)


def play(window, strip, count, press=press_here):
    """Types the COUNT letters the keyboard window lights, each through PRESS; returns them."""
    typed = ""
    for n in range(1, count + 1):
        letter = next_letter(window, typed)
        if n < count:
            hit(strip, letter, typed, press)
        else:  # the last letter ends the game: the caller waits for what follows
            press(letter)
        typed += letter
    return typed


def wait_for_countdown(window):
    """The countdown F1 started is over: the keys darkened, then the first letter's lit."""
    seen = []

    def lit(n):
        seen[:] = lit_letters(grab(window))
        return len(seen) == n

    wait_for(lambda: f"F1 did not darken the keyboard: it lights {seen}", lambda: lit(0))
    wait_for(lambda: f"after the countdown the keyboard lights {seen}, not one key",
             lambda: lit(1), seconds=15)


def main():
    try:
        if sys.argv[1] == "--countdown":
            wait_for_countdown(sys.argv[2])
        else:
            print(play(sys.argv[1], sys.argv[2], int(sys.argv[3])))
    except RuntimeError as e:
        sys.exit(f"FAIL: {e}")


if __name__ == "__main__":
    main()
