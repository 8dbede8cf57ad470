#!/usr/bin/env python3
"""Packs PNG pictures into one Windows icon (.ico) as they are: an icon of Windows Vista and
later holds each size as a PNG.
    make_ico.py OUT.ico PNG...
"""
import struct
import sys


def size_of(png: bytes) -> tuple[int, int]:
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        raise SystemExit("not a PNG")
    return struct.unpack(">II", png[16:24])


def main() -> None:
    out, pictures = sys.argv[1], [open(p, "rb").read() for p in sys.argv[2:]]
    pictures.sort(key=lambda p: size_of(p)[0])
    head = struct.pack("<HHH", 0, 1, len(pictures))
    entries, offset = b"", 6 + 16 * len(pictures)
    for png in pictures:
        width, height = size_of(png)
        # 256 pixels is written as 0, the field being a byte.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    with open(out, "wb") as f:
        f.write(head + entries + b"".join(pictures))


main()
