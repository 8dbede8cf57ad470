#!/usr/bin/python3
"""Chooses an item of an open pop-up menu of the real Pimlet with the keys, as a player would:
it walks the menu with Down and Up, reads after each key which item the menu highlights, and
presses Return once the highlight is on the item wanted.

Usage: choose_item.py MENU_WINDOW_ID ITEM ITEMS
ITEM counts from 0 among the ITEMS items of the menu. The items are rows of one height; the
highlight is the run of rows at the menu's left edge in a colour other than the menu's own.
"""
import subprocess
import sys

from play_game import grab, wait_for


def highlighted(window, items):
    """The item highlighted, or None; fails when the menu does not hold ITEMS rows."""
    image = grab(window)
    column = [image.getpixel((3, y)) for y in range(image.height)]
    background = max(set(column), key=column.count)
    runs, start = [], None
    for y, colour in enumerate(column + [background]):
        if colour != background and start is None:
            start = y
        elif colour == background and start is not None:
            runs.append((y - start, start))
            start = None
    height, top = max(runs, default=(0, 0))
    if height < 8:  # the frame's lines alone
        return None
    margin = image.height - items * height
    if not 0 <= margin <= 16:
        sys.exit(f"FAIL: the menu is {image.height} px high with items of {height} px: "
                 f"it does not hold the {items} commands of the game")
    return (top - margin // 2) // height


def main():
    window, item, items = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    now = highlighted(window, items)
    try:
        while now != item:
            # Down from no highlight goes to the first item; each key moves one item, round.
            down = now is None or (item - now) % items <= items // 2
            subprocess.run(["xdotool", "key", "Down" if down else "Up"], check=True)
            before = now

            def moved():
                seen = highlighted(window, items)
                return (seen,) if seen != before else None

            now = wait_for(lambda: f"the menu did not move its highlight from item {before}",
                           moved)[0]
    except RuntimeError as e:
        sys.exit(f"FAIL: {e}")
    subprocess.run(["xdotool", "key", "Return"], check=True)


if __name__ == "__main__":
    main()
