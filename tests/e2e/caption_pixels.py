#!/usr/bin/python3
"""Looks at the captions of the real game in screenshots, row by row, at the scale the desktop
draws the game at (1, or 2 where it doubles every pixel).

Usage: caption_pixels.py strip IMAGE SCALE      the run label shows "3 Combo!" with the dot of its "!"
       caption_pixels.py popup IMAGE SCALE      the rank pop-up's place and "位" stand whole in it
       caption_pixels.py row IMAGE SCALE        the best ten's first row ends in "…"
       caption_pixels.py play SCALE ARGS...     play_game.py ARGS on a desktop of that scale
"""
import sys

from PIL import Image

import play_game

TWIPS_PER_PIXEL = 15
# The strip's run label: at 120, 240 in the frame at 120, 0; 855 x 135 twips, its last column
# under the centre cell's border.
RUN_LABEL = (240 // 15, 240 // 15, 855 // 15 - 1, 135 // 15)
# The rank pop-up: 960 x 345 twips, the place left of 600 twips, "位" from there on.
POPUP = (960 // 15, 345 // 15)
UNIT_LEFT = 600 // 15
# The best ten's first row: at 600, 480 in the frame at 120, 0; 2775 x 255 twips, a border of
# one pixel round it.
FIRST_ROW = (720 // 15 + 1, 480 // 15 + 1, 2775 // 15 - 2, 255 // 15 - 2)


def darkness(image, scale, box):
    """Rows of how much darker than the face each pixel of BOX (in the game's pixels) is."""
    grey = image.convert("L")
    left, top, width, height = (v * scale for v in box)
    rows = [[grey.getpixel((left + x, top + y)) for x in range(width)] for y in range(height)]
    face = max(max(row) for row in rows)
    return [[face - v for v in row] for row in rows]


def check_strip(image, scale):
    """The last glyph of the run label's caption is the "!": a stroke, a lighter row, and below
    it the dot, which the label's bottom edge must not cut away."""
    rows = darkness(image, scale, RUN_LABEL)
    strongest = max(max(row) for row in rows)
    inked = [x for x in range(len(rows[0])) if any(row[x] > strongest * 0.25 for row in rows)]
    if not inked:
        return "the run label shows nothing"
    mark = [inked[-1]]
    while mark[-1] - 1 in inked:
        mark.append(mark[-1] - 1)
    profile = [max(row[x] for x in mark) for row in rows]
    top = next(y for y, v in enumerate(profile) if v > strongest * 0.25)
    bottom = max(y for y, v in enumerate(profile) if v > strongest * 0.25)
    gap = [y for y in range(top, bottom + 1) if profile[y] < strongest * 0.4]
    if not gap or profile[bottom] < strongest * 0.6 or bottom <= gap[-1]:
        return (f'the "!" of the run label has no dot: from the top its rows are {profile} '
                f"(darkest {strongest})")
    return None


def check_popup(image, scale):
    """Each caption of the pop-up, the place and "位", has a clear row between its ink and the
    window's edges, and the lowest row of "位" is its bottom stroke, nearly as wide as it."""
    width, height = POPUP
    if image.size != (width * scale, height * scale):
        return f"the pop-up is {image.size[0]} x {image.size[1]}, not {width * scale} x {height * scale}"
    problems = []
    for what, box in (("the place", (0, 0, UNIT_LEFT, height)),
                      ('"位"', (UNIT_LEFT, 0, width - UNIT_LEFT, height))):
        rows = darkness(image, scale, box)
        strongest = max(max(row) for row in rows)
        ink = [(x, y) for y, row in enumerate(rows) for x, v in enumerate(row)
               if v > strongest * 0.25]
        if not ink:
            problems.append(f"{what} shows nothing")
            continue
        left = min(x for x, _ in ink)
        right = max(x for x, _ in ink)
        top = min(y for _, y in ink)
        bottom = max(y for _, y in ink)
        # The window's edges: the place stands at its left, "位" at its right.
        at_side = left == 0 if what == "the place" else right >= len(rows[0]) - 1
        if top == 0 or bottom >= len(rows) - 1 or at_side:
            problems.append(f"{what} reaches the window's edge: ink {left}..{right} x {top}..{bottom} "
                            f"in {len(rows[0])} x {len(rows)}")
        if what == '"位"':
            # Its widest dark row (the lowest of the widest) is the bottom stroke, at its foot.
            dark = [sum(1 for v in row if v > strongest * 0.5) for row in rows]
            widest = max(range(len(rows)), key=lambda y: (dark[y], y))
            if bottom - widest >= 2 * scale or dark[widest] < 0.6 * (right - left + 1):
                problems.append(f'the foot of "位" is not its bottom stroke: its widest row is {widest} '
                                f"({dark[widest]} dark pixels of {right - left + 1}), its ink ends at {bottom}")
    return "; ".join(problems) or None


def check_row(image, scale):
    """A name that runs on past the row ends in "…": the last character's place holds three
    dots side by side, each a few rows high, and no stroke of a character cut through."""
    rows = darkness(image, scale, FIRST_ROW)
    strongest = max(max(row) for row in rows)
    inked = [x for x in range(len(rows[0])) if any(row[x] > strongest * 0.25 for row in rows)]
    if not inked:
        return "the first row shows nothing"
    # The pieces of ink side by side, from the left: the last three are the dots.
    groups = []
    for x in inked:
        if groups and x == groups[-1][-1] + 1:
            groups[-1].append(x)
        else:
            groups.append([x])

    def rows_of(columns):
        return [y for y, row in enumerate(rows) if any(row[x] > strongest * 0.25 for x in columns)]

    dots = groups[-3:]
    spans = [(rows_of(g)[0], rows_of(g)[-1], len(g)) for g in dots]
    if len(dots) < 3 or any(bottom - top + 1 > 3 * scale or wide > 3 * scale
                            for top, bottom, wide in spans):
        return (f'the first row does not end in "…": its last pieces of ink (top, bottom, '
                f"width) are {spans}")
    return None


def scaled_player(scale):
    """play_game reads the keyboard and the strip at the game's own pixels: halve what the
    desktop doubles, and probe each key nearer its corner, clear of a caption drawn twice as
    large."""
    if scale == 1:
        return
    grab = play_game.grab
    probes = play_game.key_probes

    def halved(window):
        image = grab(window)
        return image.resize((image.width // scale, image.height // scale), Image.NEAREST)

    def near_corner(origin=(0, 0)):
        for letter, (x, y) in probes(origin):
            yield letter, (x - 2, y - 2)

    play_game.grab = halved
    play_game.key_probes = near_corner


def main():
    what = sys.argv[1]
    if what == "play":
        scaled_player(int(sys.argv[2]))
        sys.argv[1:] = sys.argv[3:]
        play_game.main()
        return
    check = {"strip": check_strip, "popup": check_popup, "row": check_row}[what]
    problem = check(Image.open(sys.argv[2]).convert("RGB"), int(sys.argv[3]))
    if problem:
        sys.exit(f"FAIL: {problem}")


if __name__ == "__main__":
    main()
