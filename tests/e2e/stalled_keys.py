#!/usr/bin/python3
"""Plays one whole game of the real Pimlet with the game held up around some of its keys: the
letters are read off the on-screen keyboard and typed with XTEST at moments of its own choosing,
now and then a digit (a miss); around every third key the game is stopped (SIGSTOP) from 100 ms
before the press to 200 ms after it, as a slow disk or a busy machine holds a program up, so
that the key waits in the game's queue. After each hit but the last the strip is watched until
it has counted the hit, so that the next look at the keyboard sees the next letter. Prints one
line per key: what was typed, 1 for a hit or 0 for a miss, and the moment of the press in ms as
the X server stamped it, read off the press's copy that the strip's window sends this program
too: the moment the game is given, however late a busy machine lets the server get to the
press after it was sent.

Usage: stalled_keys.py GAME_PID KEYBOARD_WINDOW_ID STRIP_WINDOW_ID
"""
import ctypes
import os
import signal
import sys
import time

from play_game import caption, grab, lit_letters, wait_for

LETTERS = 51
GAPS = [0.43, 0.37, 0.52, 0.41, 0.46]  # from one press to the next, seconds
HELD_BEFORE, HELD_AFTER = 0.1, 0.2

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
KEY_PRESS, KEY_PRESS_MASK = 2, 1


class KeyEvent(ctypes.Structure):
    """The head of Xlib's XKeyEvent, as far as the key code; XEvent is 24 longs in all."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int),
                ("y", ctypes.c_int), ("x_root", ctypes.c_int), ("y_root", ctypes.c_int),
                ("state", ctypes.c_uint), ("keycode", ctypes.c_uint)]


def now():
    return time.clock_gettime(time.CLOCK_MONOTONIC)


def until(moment):
    """Sleeps to the moment, the last stretch spinning."""
    while True:
        left = moment - now()
        if left <= 0:
            return
        time.sleep(left - 0.002 if left > 0.003 else 0)


def on_millisecond(moment):
    """Waits to the moment and on to the first quarter of a millisecond after it: the X server
    stamps its events in whole milliseconds of the same clock, so that a press there is stamped
    with the millisecond it was made in, whatever the server's delay of a few microseconds."""
    until(moment)
    while not 0.15 <= (now() * 1000) % 1 <= 0.4:
        pass


class Keys:
    def __init__(self, strip):
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("FAIL: no X display")
        # The strip has the keys: the server sends every client that asks a copy of its presses.
        x11.XSelectInput(self.display, int(strip), KEY_PRESS_MASK)
        x11.XFlush(self.display)
        self.event = ctypes.create_string_buffer(24 * ctypes.sizeof(ctypes.c_long))

    def press(self, key):
        """Presses and lets go of the key; returns when it was sent, on the monotonic clock, and
        the server's stamp of the press in ms."""
        code = x11.XKeysymToKeycode(self.display, x11.XStringToKeysym(key.encode()))
        before = now()
        xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        x11.XFlush(self.display)
        sent = (before + now()) / 2
        xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        x11.XFlush(self.display)
        while True:
            x11.XNextEvent(self.display, self.event)
            press = KeyEvent.from_buffer(self.event)
            if press.type == KEY_PRESS and press.keycode == code:
                return sent, press.time


def next_letter(window, typed):
    deadline = now() + 5
    while True:
        lit = lit_letters(grab(window))
        if len(lit) == 1:
            return lit[0]
        if now() > deadline:
            sys.exit(f"FAIL: after {typed!r} the keyboard lights {lit}, not one key")
        time.sleep(0.05)


def main():
    pid, window, strip = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    keys = Keys(strip)
    typed, lines = "", []
    last = now()
    n = hits = 0
    try:
        while hits < LETTERS:
            letter = next_letter(window, typed)
            before = caption(strip)
            miss = n % 6 == 4
            held = n % 3 == 1
            key = "7" if miss else letter
            # Time enough after the last press for the game to judge it and light the next key.
            target = max(last + GAPS[n % len(GAPS)], now() + HELD_BEFORE + 0.01)
            if held:
                until(target - HELD_BEFORE)
                os.kill(pid, signal.SIGSTOP)
            on_millisecond(target)
            last, stamp = keys.press(key)
            if held:
                until(last + HELD_AFTER)
                os.kill(pid, signal.SIGCONT)
            lines.append(f"{key} {0 if miss else 1} {stamp}")
            typed += "" if miss else letter
            hits += 0 if miss else 1
            n += 1
            if not miss and hits < LETTERS:
                wait_for(lambda: f"after {typed!r} the strip did not count the hit",
                         lambda: caption(strip) != before)
    except RuntimeError as e:
        sys.exit(f"FAIL: {e}")
    finally:
        os.kill(pid, signal.SIGCONT)  # a game left stopped would outlive the test
    print("\n".join(lines))


if __name__ == "__main__":
    main()
