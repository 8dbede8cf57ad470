#!/usr/bin/python3
"""Tries the running game as a player would, on whatever desktop tools/try-desktop.sh started,
and prints one line per check: ok, FAIL or n/a, and what was seen.

The game's windows are read on the X display in $DISPLAY (XWayland under a Wayland compositor);
keys and the mouse go to $INPUT_DISPLAY, which is the same display unless the compositor runs
nested in an X server of its own (Weston), where the player's keys come from.

Usage: player_checks.py GAME_PID PLAY_FOLDER [--name NAME] [--expect-name TEXT] [--binary PATH]
                        [--entry DESKTOP_FILE]
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import play_game  # noqa: E402

GAME = os.environ["DISPLAY"]
INPUT = os.environ.get("INPUT_DISPLAY", GAME)
STRIP_PLACE = (505, 422, 184, 71)
results = []


def run(args, display=GAME, check=False):
    env = dict(os.environ, DISPLAY=display)
    done = subprocess.run(args, env=env, capture_output=True, text=True, check=check)
    return done.stdout.strip()


def key(*names):
    run(["xdotool", "key", "--delay", "60", *names], display=INPUT, check=True)
    time.sleep(0.4)


def type_text(text):
    run(["xdotool", "type", "--delay", "80", text], display=INPUT, check=True)
    time.sleep(0.3)


def find(name, seconds=3.0):
    """The first viewable window titled NAME, or None."""
    deadline = time.monotonic() + seconds
    while True:
        ids = run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"]).split()
        if ids:
            return ids[0]
        if time.monotonic() > deadline:
            return None
        time.sleep(0.1)


def geometry(window):
    """Where the window's inside is on the screen, and its size (xwininfo's figures: xdotool's
    place counts a desktop's frame twice)."""
    values = {}
    for line in run(["xwininfo", "-id", window]).splitlines():
        k, _, v = line.strip().partition(":")
        values[k] = v.strip()
    try:
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))
    except (KeyError, ValueError):
        return (None, None, None, None)


def place(window):
    g = geometry(window)
    return g[0], g[1]


def viewable(window):
    return "IsViewable" in run(["xwininfo", "-id", window])


def hidden_by_desktop(window):
    return "_NET_WM_STATE_HIDDEN" in run(["xprop", "-id", window, "_NET_WM_STATE"])


def focused():
    """The top-level window holding the keyboard, by its title."""
    focus = run(["xdotool", "getwindowfocus", "-f"])
    if not focus:
        return "(none)"
    name = run(["xdotool", "getwindowname", focus])
    return name if name else f"(window {focus} without title)"


GAME_TITLES = ("Form1", "キーボード", "ﾀﾞｲｱﾛｸﾞ ｷｬﾌﾟｼｮﾝ")


def window_manager():
    return "window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"])


def frame_top(window):
    """The height of the title bar the desktop draws above the window, 0 without one."""
    extents = run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"])
    if "=" not in extents:
        return 0
    return int(extents.split("=")[1].split(",")[2])


def offers(window):
    """What the desktop lets the player do with the window (_NET_WM_ALLOWED_ACTIONS)."""
    out = run(["xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS"])
    if "=" not in out:
        return set()
    return {a.strip().replace("_NET_WM_ACTION_", "") for a in out.split("=", 1)[1].split(",")}


# What a fixed window with a close box, or one without a title bar, must not offer.
NOT_OFFERED = {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"}


def report_offers(check, offered):
    """Reports what the desktop offers beyond close and move: offered maps a window's label to
    offers() of it, read while it was on the screen."""
    if not window_manager():
        report(check, None, "no window manager")
        return
    wrong = {label: sorted(actions & NOT_OFFERED) for label, actions in offered.items()}
    plain = "nothing more than close, move and the desktop's own"
    report(check, not any(wrong.values()),
           "; ".join(f"{label}: {', '.join(extra) or plain}" for label, extra in wrong.items()))


def stacking():
    """The game's and other top-level windows from the back to the front."""
    listed = run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
    if "#" in listed:
        return [int(w, 16) for w in listed.split("#", 1)[1].replace(",", " ").split()]
    # Without a window manager the windows are the root's children, listed front first.
    children = [line.split()[0] for line in run(["xwininfo", "-root", "-children"]).splitlines()
                if line.strip().startswith("0x")]
    return [int(w, 16) for w in reversed(children)]


def drag(x, y, dx, dy):
    """Presses the left button at x, y, moves by dx, dy in steps, and lets go."""
    run(["xdotool", "mousemove", "--sync", str(x), str(y)], display=INPUT)
    time.sleep(0.2)
    run(["xdotool", "mousedown", "1"], display=INPUT)
    for step in range(1, 11):
        run(["xdotool", "mousemove", str(x + dx * step // 10), str(y + dy * step // 10)],
            display=INPUT)
        time.sleep(0.05)
    run(["xdotool", "mouseup", "1"], display=INPUT)
    time.sleep(0.5)


def click(x, y):
    run(["xdotool", "mousemove", "--sync", str(x), str(y)], display=INPUT)
    run(["xdotool", "click", "1"], display=INPUT)
    time.sleep(0.4)


def report(check, ok, seen):
    word = {True: "ok", False: "FAIL", None: "n/a"}[ok]
    results.append((check, word, seen))
    print(f"{word:4}  {check}: {seen}", flush=True)


def click_strip(strip):
    """Gives the strip the keys as the player does, by a click on it; where the fake pointer
    does not reach the compositor (Wayland), by asking the desktop to activate it."""
    x, y, w, h = geometry(strip)
    click(x + 10, y + h - 6)  # the strip's lower edge, clear of its letter cells
    if focused() != "Form1":
        run(["xdotool", "windowactivate", strip])
        time.sleep(0.5)


def minimise(window):
    run(["xdotool", "windowminimize", window])
    time.sleep(0.8)
    return hidden_by_desktop(window) or not viewable(window)


def shown(window):
    return viewable(window) and not hidden_by_desktop(window)


def found_again(strip, keyboard, args):
    """F7 with the keyboard shown, a minimised keyboard and F7, and the game started again
    while another program has the keys and the game's windows are minimised."""
    click_strip(strip)
    key("F7")
    report("F7 with the keyboard shown keeps the keys", focused() == "Form1",
           f"focus on {focused()}")

    click_strip(strip)
    if minimise(keyboard) and not shown(strip):
        report("F7 brings back the minimised keyboard", None,
               "the desktop minimised the strip with its keyboard: no key reaches the game "
               "(started again, it comes back: below)")
    elif not shown(keyboard):
        key("F7")
        time.sleep(0.5)
        report("F7 brings back the minimised keyboard", shown(keyboard) and focused() == "Form1",
               f"keyboard {'shown' if shown(keyboard) else 'still minimised'}; "
               f"focus on {focused()}")
    else:
        report("F7 brings back the minimised keyboard", None, "the desktop did not minimise it")

    if not args.binary:
        report("started again, the game comes back", None, "no --binary given")
        return
    cover = Cover()
    try:
        if not cover.window:
            report("started again, the game comes back", None, "no terminal opened")
            return
        cover.take_keys()
        minimised = [n for n, w in (("keyboard", keyboard), ("strip", strip)) if minimise(w)]
        begun = time.monotonic()
        again = subprocess.run([args.binary], cwd=args.play, capture_output=True, text=True,
                               timeout=20)
        took = time.monotonic() - begun
        time.sleep(1.0)
        back = [n for n, w in (("keyboard", keyboard), ("strip", strip)) if shown(w)]
        behind = cover.behind(args.pid)
        report("started again, the game comes back in front of the terminal",
               again.returncode == 0 and len(back) == 2 and focused() == "Form1" and not behind,
               f"second start ended with {again.returncode} after {took:.2f} s; minimised before: "
               f"{', '.join(minimised) or 'none'}; shown after: {', '.join(back) or 'none'}; "
               f"behind the terminal: {', '.join(behind) or 'none'}; focus on {focused()}" +
               (f"; it said: {again.stderr.strip()}" if again.stderr.strip() else ""))
        launched_again(cover, args)
    finally:
        cover.close()


class Cover:
    """A terminal over the whole screen (xterm, or xev where there is none), with the keys."""

    def __init__(self):
        width, height = [int(v) for v in run(["xdotool", "getdisplaygeometry"]).split()]
        if shutil.which("xterm"):
            # The characters of xterm's stock font are 6 x 13 pixels.
            command = ["xterm", "-title", "a terminal", "-geometry",
                       f"{width // 6}x{height // 13}+0+0"]
        else:
            command = ["xev", "-name", "a terminal", "-geometry", f"{width}x{height}+0+0"]
        self.process = subprocess.Popen(command, env=dict(os.environ, DISPLAY=GAME),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = find("a terminal", 5)
        time.sleep(1.0)

    def take_keys(self):
        """The player clicks into the terminal and types in it, just before the launch."""
        tx, ty, tw, th = geometry(self.window)
        click(tx + tw // 2, ty + th // 2)
        if focused() != "a terminal":
            run(["xdotool", "windowactivate", self.window])
            time.sleep(0.5)
        key("a")

    def behind(self, pid):
        """The titles of the game's windows on the screen that the terminal covers."""
        order = stacking()
        at = order.index(int(self.window)) if int(self.window) in order else len(order)
        ids = run(["xdotool", "search", "--onlyvisible", "--pid", pid]).split()
        return [run(["xdotool", "getwindowname", w]) or w for w in ids
                if int(w) in order and order.index(int(w)) < at]

    def close(self):
        self.process.terminate()
        self.process.wait()
        time.sleep(0.5)


def launched_again(cover, args):
    """The desktop's own launcher started on the desktop entry while the game runs: the game in
    front of the terminal, the keys on the strip. The screen then goes to $PIMLET_TRY_LAUNCH_SHOT
    where that is set (and the desktop has an X root to take it from)."""
    try:
        launched(cover, args)
    finally:
        if os.environ.get("PIMLET_TRY_LAUNCH_SHOT"):
            run(["import", "-window", "root", os.environ["PIMLET_TRY_LAUNCH_SHOT"]], display=INPUT)


def launched(cover, args):
    check = "the desktop's launcher leads back, in front of the terminal"
    if not args.entry:
        report(check, None, "no desktop entry installed")
        return
    desktop = os.environ.get("PIMLET_TRY_DESKTOP", "")
    if desktop.startswith("gnome-shell"):
        # The shell's own search, as the player uses it: Super, the name, Enter.
        cover.take_keys()
        run(["xdotool", "key", "super"], display=INPUT)
        time.sleep(1.5)
        type_text("Pimlet")
        time.sleep(2.0)
        run(["xdotool", "key", "Return"], display=INPUT)
        time.sleep(2.5)
        behind = cover.behind(args.pid)
        report(check, focused() == "Form1" and not behind,
               "Super, \"Pimlet\", Enter in the shell's search; behind the terminal: "
               f"{', '.join(behind) or 'none'}; focus on {focused()}")
        return
    if shutil.which("kioclient5") and desktop.startswith("kwin"):
        launcher = ["kioclient5", "exec", args.entry]
    elif shutil.which("gtk-launch"):
        launcher = ["gtk-launch", os.path.basename(args.entry)]
    else:
        launcher = ["gio", "launch", args.entry]
    cover.take_keys()
    # GTK's launcher would start the accessibility bus, which outlives the trial's session bus.
    done = subprocess.run(launcher, capture_output=True, text=True, timeout=20,
                          env=dict(os.environ, NO_AT_BRIDGE="1", GTK_A11Y="none"))
    time.sleep(1.5)
    behind = cover.behind(args.pid)
    shown_ids = run(["xdotool", "search", "--onlyvisible", "--pid", args.pid]).split()
    report(check, done.returncode == 0 and focused() == "Form1" and not behind,
           f"{' '.join(launcher[:2])} ended with {done.returncode}; {len(shown_ids)} windows of "
           f"the game shown, behind the terminal: {', '.join(behind) or 'none'}; "
           f"focus on {focused()}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pid")
    parser.add_argument("play")
    parser.add_argument("--name", default="Tester")
    parser.add_argument("--expect-name", default=None)
    parser.add_argument("--binary", default=None, help="the game, started again to hand over")
    parser.add_argument("--entry", default=None,
                        help="the game's desktop entry as installed, for the desktop's launcher")
    args = parser.parse_args()

    strip = find("Form1", 10)
    if not strip:
        report("strip at its place", False, "the strip did not open")
        return 1
    time.sleep(1.0)
    g = geometry(strip)
    report("strip at its place", g == STRIP_PLACE,
           f"at {g[0]},{g[1]} {g[2]}x{g[3]} (design 505,422 184x71); focus on {focused()}")

    key("F7")
    keyboard = find("キーボード")
    report("keys at start", keyboard is not None,
           "F7 right after the start showed the keyboard" if keyboard
           else f"F7 showed no keyboard; focus on {focused()}")
    if not keyboard:
        click_strip(strip)
        key("F7")
        keyboard = find("キーボード")
        if not keyboard:
            report("F7 and F6 keep the keys on the strip", False, "no keyboard even after a click")
            return 1

    after_f7 = focused()
    key("F6")
    picture = find("ﾀﾞｲｱﾛｸﾞ ｷｬﾌﾟｼｮﾝ")
    after_f6 = focused()
    report("F7 and F6 keep the keys on the strip", picture is not None and after_f6 == "Form1",
           f"focus after F7: {after_f7}; F6 {'showed' if picture else 'did not show'} the picture;"
           f" focus after F6: {after_f6}")

    # Another program takes the keys: the game's windows stay on the screen.
    other = subprocess.Popen(["xev", "-geometry", "300x200+40+40", "-name", "another program"],
                             env=dict(os.environ, DISPLAY=GAME), stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    message = find("another program", 5)
    if message:
        time.sleep(1.5)  # the desktop places and maps it
        mx, my, mw, mh = geometry(message)
        click(mx + mw // 2, my + mh // 2)
        if focused() != "another program":
            run(["xdotool", "windowactivate", message])
        time.sleep(1.5)
        active = focused()
        stay = [w for w in (keyboard, picture) if w and viewable(w) and not hidden_by_desktop(w)]
        report("keyboard and picture stay while another program is active",
               len(stay) == (2 if picture else 1),
               f"focus on {active}; {len(stay)} of {2 if picture else 1} game windows shown")
        if os.environ.get("WAYLAND_DISPLAY") and INPUT == GAME:
            report("Alt+Tab brings the game back", None,
                   "fake keys reach Xwayland only, not the compositor's Alt+Tab")
        elif not window_manager():
            report("Alt+Tab brings the game back", None, "no window manager")
        else:
            run(["xdotool", "key", "alt+Tab"], display=INPUT)
            time.sleep(1.0)
            back = focused()
            report("Alt+Tab brings the game back", back in GAME_TITLES, f"focus on {back}")
            if back != "another program":
                run(["xdotool", "windowactivate", message])
                time.sleep(0.8)
    else:
        report("keyboard and picture stay while another program is active", None,
               "xev did not open")
    other.terminate()
    other.wait()
    time.sleep(0.8)
    report("focus when the other program closed", None, f"focus on {focused()}")

    # Dragging the strip by its body.
    click_strip(strip)
    x, y, w, h = geometry(strip)
    drag(x + 10, y + h - 6, 100, 60)
    moved = place(strip)
    report("drag", moved == (x + 100, y + 60),
           f"strip dragged from {x},{y} by 100,60 is at {moved[0]},{moved[1]}")
    # A second drag starts where the first one left the strip.
    x2, y2 = moved
    drag(x2 + 10, y2 + h - 6, -40, -30)
    again = place(strip)
    report("second drag", again == (x2 - 40, y2 - 30),
           f"dragged from {x2},{y2} by -40,-30 is at {again[0]},{again[1]}")

    # The player moves the keyboard by its title bar (or, without one, the desktop moves it).
    kx, ky, kw, kh = geometry(keyboard)
    bar = frame_top(keyboard)
    how = "its title bar"
    if bar:
        drag(kx + kw // 2, ky - bar // 2, -300, -400)
    if not bar or place(keyboard) == (kx, ky):
        # Without a title bar, or one the fake pointer cannot reach (a Wayland compositor
        # draws it), the desktop moves the window as it would for a title-bar drag.
        how = ("the desktop (" + ("the fake pointer does not reach its title bar)" if bar
                                  else "no title bar)"))
        run(["xdotool", "windowmove", keyboard, str(kx - 300), str(ky - 400)])
        time.sleep(0.5)
    keyboard_at = place(keyboard)
    report("move the keyboard window", keyboard_at != (kx, ky),
           f"moved by {how} from {kx},{ky} to {keyboard_at[0]},{keyboard_at[1]}")

    click_strip(strip)
    before = {"strip": place(strip), "keyboard": place(keyboard)}
    if picture:
        before["picture"] = place(picture)
    key("F5")
    gone = [n for n, w in (("strip", strip), ("keyboard", keyboard), ("picture", picture))
            if w and viewable(w) and n != "strip"]
    strip_hidden = geometry(strip)[2:] != STRIP_PLACE[2:]
    key("F5")
    time.sleep(0.5)
    keyboard = find("キーボード") or keyboard
    picture = find("ﾀﾞｲｱﾛｸﾞ ｷｬﾌﾟｼｮﾝ") or picture
    after = {"strip": place(strip), "keyboard": place(keyboard)}
    if picture:
        after["picture"] = place(picture)
    off = [f"{n} {before[n][0]},{before[n][1]} -> {after[n][0]},{after[n][1]}"
           for n in before if before[n] != after[n]]
    report("F5 there and back", not gone and strip_hidden and not off and focused() == "Form1",
           ("all where the player left them" if not off else "moved: " + "; ".join(off))
           + ("" if not gone else f"; still shown after the first F5: {', '.join(gone)}")
           + ("" if strip_hidden else "; the strip did not shrink")
           + f"; focus on {focused()}")

    found_again(strip, keyboard, args)

    # A whole game, then the name in the name entry.
    click_strip(strip)
    key("F1")
    time.sleep(4.3)
    try:
        typed = play_game.play(keyboard, strip, 51, press=lambda letter: run(
            ["xdotool", "key", letter], display=INPUT, check=True))
    except (RuntimeError, subprocess.CalledProcessError) as e:
        report("a whole game with the name entry", False, f"the strip did not take keys: {e}")
        return 1
    results_window = find("成績", 5)
    if not results_window:
        report("a whole game with the name entry", False, "no results window after 51 letters")
        return 1
    time.sleep(0.8)
    entry_focus = focused()
    offered = {"results": offers(results_window)}
    if entry_focus.endswith("without title)"):
        offered["name entry"] = offers(run(["xdotool", "getwindowfocus", "-f"]))
    report("the name entry has the keys and no title", entry_focus.endswith("without title)"),
           f"focus on {entry_focus}")
    # With an input method, Mozc is in its Japanese mode from the start, for every window.
    type_text(args.name)
    if args.expect_name:  # the first Return ends the composition
        time.sleep(0.5)
        if os.environ.get("PIMLET_TRY_PICTURE"):
            run(["import", "-window", "root", os.environ["PIMLET_TRY_PICTURE"]], display=INPUT)
        key("Return")
    key("Return")
    log = os.path.join(args.play, "pimlet.log")
    deadline = time.monotonic() + 5
    first = ""
    while time.monotonic() < deadline:
        if os.path.exists(log):
            with open(log, "rb") as f:
                first = f.readline().decode("cp932", "replace").rstrip("\r\n")
        if first.endswith(" " + (args.expect_name or args.name)):
            break
        time.sleep(0.2)
    expected = args.expect_name or args.name
    report("a whole game with the name entry", first.endswith(" " + expected),
           f"typed {len(typed)} letters; first ranking line '{first}'")

    time.sleep(1.0)
    report("the keys back on the strip after the name entry", focused() == "Form1",
           f"focus on {focused()}")

    # F2's best ten, to be read: in front of the strip, which keeps the keys.
    click_strip(strip)
    key("F2")
    time.sleep(1.0)
    best = find("BEST10")
    order = stacking()
    in_front = best is not None and int(best) in order and int(strip) in order and \
        order.index(int(best)) > order.index(int(strip))
    report("F2's best ten opens in front of the strip, the keys on the strip",
           in_front and focused() == "Form1",
           ("best ten " + ("in front of" if in_front else "behind") + " the strip" if best
            else "no best ten") + f"; focus on {focused()}")
    offered["keyboard"] = offers(keyboard)
    if best:
        offered["best ten"] = offers(best)
    report_offers("windows with a title bar offer close and move only", offered)
    if picture:
        report_offers("the picture window offers no more", {"picture": offers(picture)})
    report("what the desktop offers for the strip", None,
           ", ".join(sorted(offers(strip))) or "nothing")
    return 0


if __name__ == "__main__":
    code = main()
    sys.exit(code or (1 if any(r[1] == "FAIL" for r in results) else 0))
