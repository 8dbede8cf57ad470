#!/usr/bin/python3
"""Counts the separate sounds in a recording: count_sounds.py FILE (raw s16le mono 48 kHz).

Prints the number of sounds and the loudest sample. A sound is a run of 10 ms stretches louder
than the threshold; stretches of silence of 50 ms or more part two sounds.
"""
import array
import sys

RATE, STRETCH, THRESHOLD, GAP = 48000, 480, 1000, 5

samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    data = f.read()
samples.frombytes(data[: len(data) // 2 * 2])
if sys.byteorder != "little":
    samples.byteswap()

sounds, quiet, peak = 0, GAP, 0
for start in range(0, len(samples), STRETCH):
    loudest = max((abs(s) for s in samples[start:start + STRETCH]), default=0)
    peak = max(peak, loudest)
    if loudest > THRESHOLD:
        if quiet >= GAP:
            sounds += 1
        quiet = 0
    else:
        quiet += 1
print(sounds, peak, f"{len(samples) / RATE:.2f}")
