#!/usr/bin/python3
"""Reads the colour of letter keys off the statistics window of the real Pimlet.

Usage: stats_keys.py STATISTICS_WINDOW_ID LETTERS
Prints one "letter colour" line per letter: white (never missed), tinted (missed) or plain
(the key face: never wanted).
"""
import sys

from play_game import ROWS, TWIPS_PER_PIXEL, grab

# Where the statistics window has its keys: the on-screen keyboard's, two and a half times as
# large, from the left and top of the keyboard's first key (120, 240 in its frame).
KEYS_LEFT = 120 + 120 + 240  # the outer frame, the keys' frame, the first key in it
KEYS_TOP = 0 + 5460 + 300
SCALE = 2.5


def probe(letter):
    for top, first_left, letters in ROWS:
        at = letters.find(letter)
        if at >= 0:
            left = first_left + 240 * at
            x = (KEYS_LEFT + SCALE * (left - 120)) / TWIPS_PER_PIXEL
            y = (KEYS_TOP + SCALE * (top - 240)) / TWIPS_PER_PIXEL
            return int(x) + 3, int(y) + 3  # inside the bevel, above the caption
    raise ValueError(letter)


def name(colour):
    r, g, b = colour
    if colour == (255, 255, 255):
        return "white"
    if r == 255 and g == b and g < 250:
        return "tinted"
    return "plain"


def main():
    image = grab(sys.argv[1])
    for letter in sys.argv[2]:
        print(letter, name(image.getpixel(probe(letter))))


if __name__ == "__main__":
    main()
