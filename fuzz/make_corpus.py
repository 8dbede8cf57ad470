#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/ (run from anywhere)."""
import pathlib
import struct

here = pathlib.Path(__file__).resolve().parent


def result(tenths, misses, combo):
    return struct.pack(">HHB", tenths, misses, combo)


def record(tenths, name=None):
    line = b"%04d %02d:%02d:0%d 005 24" % (tenths, tenths // 600, tenths // 10 % 60, tenths % 10)
    return line if name is None else line + b" " + name


placeholder = b"9999 --:--:-- --- --"
sjis_name = "山田太郎".encode("cp932")
records = [record(100 + 9 * i, sjis_name if i % 2 else b"abc") for i in range(101)]

rank_files = {
    "first_file": b"\r\n".join([placeholder] * 101) + b"\r\n",
    "well_formed": b"\r\n".join(records) + b"\r\n",
    "short": b"\r\n".join(records[:3]) + b"\r\n",
    "empty": b"",
    "long": b"\r\n".join(records + records[:49]) + b"\r\n",
    "long_name": b"\r\n".join([record(50, b"n" * 5000)] + records[1:]) + b"\r\n",
    "lines_without_keys": b"\r\n".join([b"abc", b"", b"  12 00:01:02 000 00", b"-123 x",
                                        b"12345 00:00:00 000 00", b"99"] + records[6:]) + b"\r\n",
    "invalid_cp932": b"\r\n".join([b"0100 00:10:00 000 00 \x81\x20\xff\xfd",
                                   b"\x82\xa0\x82\xa2 not a key", b"0200 00:20:00 000 00 \x81",
                                   b"\x850\x83 half"] + records[4:]) + b"\r\n",
    "cr_only": b"\r".join(records) + b"\r",
    "lf_only": b"\n".join(records) + b"\n",
    "mixed_ends_no_last": b"\r\n".join(records[:50]) + b"\n" + b"\r".join(records[50:]),
}
# Results: fastest ever, among the best ten, places 11 to 100, slowest, over 9999 tenths.
results = [result(1, 0, 51), result(150, 3, 20), result(600, 10, 5), result(9999, 0, 0),
           result(32767, 32767, 0)]

folder = here / "corpus" / "rank_file_fuzzer"
folder.mkdir(parents=True, exist_ok=True)
for n, (name, body) in enumerate(sorted(rank_files.items())):
    (folder / name).write_bytes(results[n % len(results)] + body)


def code_points(text):
    return b"\x01" + b"".join(struct.pack(">I", ord(c))[1:] for c in text)


names = {
    "ascii": b"\x00abc",
    "empty": b"\x00",
    "japanese": "\x00山田 太郎".encode("utf-8"),
    "half_width_kana": code_points("ﾔﾏﾀﾞ"),
    "emoji": code_points("😀 ok"),
    "controls": b"\x00a\r\nb\tc\x00d\x1b[31m\x7f",
    "control_points": code_points("x\u2028y\u0085z\r\n"),
    "markup": b"\x00<b>bold</b> &amp; <img src=x>",
    "long": b"\x00" + b"w" * 10000,
    "long_points": code_points("名" * 3000),
    "invalid_utf8": b"\x00\xff\xfe\xc0\x80\xed\xa0\x80\xe3\x81",
    "backslash_tilde": code_points("\\~¥‾～"),
}
folder = here / "corpus" / "name_entry_fuzzer"
folder.mkdir(parents=True, exist_ok=True)
for name, body in names.items():
    (folder / name).write_bytes(body)
