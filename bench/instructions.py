#!/usr/bin/python3
"""Instructions the game runs, counted with valgrind's callgrind beside the bare window.

Wall-clock figures on a shared machine move with its load; the number of instructions a program
runs for a given piece of work does not. This script runs the game (with a sound server of the
benchmark's own, as a player's desktop has) and the bare window of bench/baseline.cpp under
callgrind on an X server of its own, drives both from outside with pimlet_bench_probe as
bench/run.py does, and reads the counts callgrind writes out at the end of each phase:

- start: from the start of the process to the end of the first paint and flush of its first
  window (callgrind's --dump-after on Qt's QWidgetRepaintManager::paintAndFlush), the main
  thread; the other threads' instructions up to 2 s after it;
- the attract screen: 10 s of it, 3 s after the window appeared;
- F1: the handling of the key (press and release, everything under Qt's
  QGuiApplicationPrivate::processKeyEvent), and the whole countdown after it;
- a running tick: 10 s of a running game with no key typed, divided by the ticks of the timer
  (calls of QTimer::timerEvent); the bare window's 100 ms timer label is its yardstick;
- a hit and a miss: the handling of one key (press and release) among --letters hits read off
  the keyboard window (F7 shown) and --keys misses (digits), the first miss counted apart; the
  bare window's keys beside them;
- the statistics read with --games stored games: SqliteHistory::statistics(), opening the file
  included, in pimlet_history_fill (which reads the figures twice from a fresh store).

Nothing is compiled into the game for this: callgrind is told from outside (callgrind_control)
when a phase ends. Prints a Markdown table; about five minutes, most of it filling the
100 000 games once.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

from run import REPO, SoundServer, Xvfb, build, machine, play_folder, program_env, scratch

GAME, BARE, BARE_TIMER = "Pimlet", "bare window", "bare + 100 ms timer"
PAINT_AND_FLUSH = "QWidgetRepaintManager::paintAndFlush()"
KEY_EVENT = "QGuiApplicationPrivate::processKeyEvent("
TIMER_EVENT = "QTimer::timerEvent("
STATISTICS = "services::SqliteHistory::statistics()"


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--keys", type=int, default=21,
                   help="misses typed, the first counted apart (default 21)")
    p.add_argument("--letters", type=int, default=20,
                   help="hits typed, read off the keyboard window (default 20, under 51)")
    p.add_argument("--games", type=int, nargs="*", default=[10000, 100000],
                   help="stored games for the statistics read (default 10000 100000)")
    p.add_argument("--build", type=Path, default=REPO / "build" / "bench",
                   help="build folder (default build/bench)")
    p.add_argument("--no-build", action="store_true", help="use the programs as built")
    p.add_argument("--keep", type=Path, help="keep callgrind's files in this folder")
    p.add_argument("--markdown", type=Path, help="also write the table to this file")
    p.add_argument("--read", type=Path, metavar="FOLDER",
                   help="run nothing: the figures of the files kept in FOLDER by --keep")
    a = p.parse_args()
    if not 0 < a.letters < 51:
        p.error("--letters must leave the game running: 1 to 50")
    return a


class Counts:
    """One file callgrind wrote: its total, and per function the instructions run under it
    (inclusive, from its callers' call records) and how often it was called."""

    def __init__(self, path):
        self.total = 0
        self.inclusive, self.calls = {}, {}
        names, fn, callee, pending = {}, None, None, False

        def name(field):
            m = re.match(r"\((\d+)\)(?: (.*))?$", field)
            if not m:
                return field
            if m.group(2) is not None:
                names[m.group(1)] = m.group(2)
            return names.get(m.group(1), m.group(1))

        with open(path, errors="replace") as f:
            for line in f:
                if pending:
                    # The line after calls=: the instructions run under that call.
                    cost = line.split()
                    if callee != fn and len(cost) > 1:
                        self.inclusive[callee] = self.inclusive.get(callee, 0) + int(cost[1])
                    pending = False
                elif line.startswith("fn="):
                    fn = name(line[3:].rstrip("\n"))
                elif line.startswith("cfn="):
                    callee = name(line[4:].rstrip("\n"))
                elif line.startswith("calls="):
                    self.calls[callee] = self.calls.get(callee, 0) + int(line[6:].split()[0])
                    pending = True
                elif line.startswith(("summary:", "totals:")):
                    self.total = int(line.split()[1])

    def under(self, prefix):
        """Instructions under the functions whose name starts with prefix, and their calls."""
        # A name with ' is a call of the function inside itself (callgrind's '2, '3, ...),
        # already counted in the outer call.
        keys = [k for k in self.inclusive if k.startswith(prefix) and "'" not in k]
        return sum(self.inclusive[k] for k in keys), sum(self.calls.get(k, 0) for k in keys)


def dumps(folder, stem):
    """callgrind's files of one run by phase: {phase: {thread: Counts}}, in the order written.
    A phase is the description a dump was asked for with, or the trigger of an automatic one
    (numbered in order when it comes more than once)."""
    phases = {}
    files = sorted(folder.glob(f"{stem}.*"),
                   key=lambda p: [int(n) if n.isdigit() else n for n in re.split(r"[.-]", p.name)])
    # The program's own files: a process it forks (the session bus's launcher) writes some too.
    by_pid = {}
    for path in files:
        by_pid.setdefault(path.name[len(stem) + 1:].split(".")[0].split("-")[0], []).append(path)
    files = max(by_pid.values(), key=len) if by_pid else []
    for path in files:
        head = path.read_text(errors="replace")[:2000]
        trigger = re.search(r"^desc: Trigger: (.*)$", head, re.M)
        thread = re.search(r"^thread: (\d+)$", head, re.M)
        part = re.search(r"^part: (\d+)$", head, re.M)
        if not trigger or not thread:
            continue
        what = trigger.group(1)
        what = what[len("dump "):] if what.startswith("dump ") else what
        key = (what, part.group(1) if part else "end")
        phases.setdefault(key, {})[int(thread.group(1))] = Counts(path)
    return phases


def phase(phases, name):
    """The counts of the first dump of that name (by description or trigger)."""
    for (what, _), threads in phases.items():
        if what == name or what.endswith("=" + name):
            return threads
    sys.exit(f"callgrind wrote no dump for {name}: {sorted(phases)}")


def valgrind(out, extra=()):
    return ["valgrind", "--tool=callgrind", "--separate-threads=yes",
            f"--callgrind-out-file={out}.%p", *extra]


def probe_run(bins, env, work, keep, name, program, probe_args, extra=()):
    """One program under callgrind, driven by the probe; returns its dumps by phase."""
    folder = play_folder(work)
    cmd = [str(bins / "pimlet_bench_probe"), "--callgrind", "--log", str(folder / "output.txt"),
           *probe_args, "--", *valgrind(keep / name, extra), *program]
    out = subprocess.run(cmd, cwd=folder, env=env, capture_output=True, text=True, timeout=1200)
    if out.returncode != 0:
        said = (folder / "output.txt").read_text(errors="replace")
        sys.exit(f"{name}: the probe failed\n{out.stdout}{out.stderr}{said[-3000:]}")
    shutil.rmtree(folder, ignore_errors=True)
    print(f"{name}: done", flush=True)
    return dumps(keep, name)


def main_thread(threads):
    return threads[min(threads)]


def others(threads):
    return sum(c.total for t, c in threads.items() if t != min(threads))


def key_handling(threads):
    """Instructions of one key, press and release, and the keys counted."""
    spent, calls = main_thread(threads).under(KEY_EVENT)
    keys = calls // 2
    return (spent / keys if keys else None), keys


def mega(n):
    return f"{n / 1e6:.2f} M" if n is not None else "—"


def kilo(n):
    return f"{n / 1e3:.1f} K" if n is not None else "—"


def ratio(a, b):
    return f"{a / b:.2f}×" if a is not None and b else "—"


def verdict(value, limit):
    return "met" if value is not None and value <= limit else "**missed**"


def statistics_reads(bins, work, keep, games):
    """Instructions of one statistics read per number of stored games."""
    rows = []
    for n in games:
        folder = work / f"history-{n}"
        began = time.monotonic()
        subprocess.run([str(bins / "pimlet_history_fill"), str(folder), str(n)], check=True,
                       stdout=subprocess.DEVNULL)
        print(f"{n} games filled in {time.monotonic() - began:.0f} s", flush=True)
        stem = f"statistics-{n}"
        subprocess.run(valgrind(keep / stem, ["--collect-atstart=no",
                                              f"--toggle-collect={STATISTICS}"]) +
                       [str(bins / "pimlet_history_fill"), str(folder), "0"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(folder, ignore_errors=True)
    return read_statistics(keep)


def read_statistics(keep):
    rows = []
    for n in sorted({int(p.name.split("-")[1].split(".")[0]) for p in keep.glob("statistics-*")}):
        counts = [c for threads in dumps(keep, f"statistics-{n}").values()
                  for c in threads.values()]
        spent = sum(c.total for c in counts)
        reads = sum(c.calls.get(STATISTICS, 0) for c in counts) or 2
        rows.append((n, spent / reads))
    return rows


def main():
    a = parse_args()
    began = time.monotonic()
    if a.read:
        keep = a.read.resolve()
        report(a, began, dumps(keep, "game-start"), dumps(keep, "bare-start"), dumps(keep, "game"),
               dumps(keep, "bare"), read_statistics(keep))
        return
    if not a.no_build:
        build(a.build, ("pimlet_history_fill",))
    bins = a.build.resolve() / "bench"
    game = [str(bins.parent / "src" / "pimlet")]
    bare = [str(bins / "pimlet_bench_baseline")]
    work = scratch("pimlet-instructions-")
    keep = (a.keep or work / "callgrind").resolve()
    keep.mkdir(parents=True, exist_ok=True)
    first_frame = [f"--dump-after={PAINT_AND_FLUSH}"]
    start_args = ["--idle", "0", "--memory-at", "2000"]
    try:
        with Xvfb() as x, SoundServer(work) as sound:
            env = program_env(x.display, work)
            game_env = dict(env, PULSE_SERVER=sound.address)
            # One start of each fills the disk and font caches; callgrind counts the same
            # either way, but the probe's waits are shorter.
            for program in (game, bare):
                subprocess.run([str(bins / "pimlet_bench_probe"), "--idle", "0", "--", *program],
                               cwd=play_folder(work), env=env, capture_output=True, timeout=120)
            g_start = probe_run(bins, game_env, work, keep, "game-start", game, start_args,
                                first_frame)
            b_start = probe_run(bins, env, work, keep, "bare-start", bare, start_args,
                                first_frame)
            g = probe_run(bins, game_env, work, keep, "game", game,
                          ["--memory-at", "3000", "--idle", "10000", "--f1", "--countdown",
                           "6000", "--game", "10000", "--play", "--letters", str(a.letters),
                           "--letter-gap", "400", "--keys", str(a.keys), "--misses",
                           "--key-gap", "400", "--key-jitter", "0"])
            b = probe_run(bins, env, work, keep, "bare", bare + ["--timer"],
                          ["--memory-at", "3000", "--idle", "10000", "--keys", str(a.keys),
                           "--misses", "--key-gap", "400", "--key-jitter", "0"])
            reads = statistics_reads(bins, work, keep, a.games)
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)
    report(a, began, g_start, b_start, g, b, reads)


def report(a, began, g_start, b_start, g, b, reads):
    g_first = main_thread(phase(g_start, PAINT_AND_FLUSH))
    gf = g_first.total
    bf = main_thread(phase(b_start, PAINT_AND_FLUSH)).total
    # Callgrind runs the start some fifty times slower than it runs natively: a timer tick
    # (the marquee's, 400 ms) that natively comes after the first frame could come before it.
    early_ticks = g_first.under("QTimerInfoList::activateTimers(")[1]
    g_other = others(phase(g_start, "start"))
    b_other = others(phase(b_start, "start"))
    f1 = phase(g, "f1-countdown")
    f1_key, _ = key_handling(f1)
    running = main_thread(phase(g, "running"))
    ticks = running.under(TIMER_EVENT)[1]
    bare_ticking = main_thread(phase(b, "attract"))
    bare_ticks = bare_ticking.under(TIMER_EVENT)[1]
    tick = running.total / ticks if ticks else None
    bare_tick = bare_ticking.total / bare_ticks if bare_ticks else None
    hit, hits = key_handling(phase(g, "hits"))
    first_miss, _ = key_handling(phase(g, "first-key"))
    bare_first, _ = key_handling(phase(b, "first-key"))
    miss, misses = key_handling(phase(g, "keys"))
    bare_key, bare_keys = key_handling(phase(b, "keys"))
    attract = phase(g, "attract")

    lines = ["| figure | Pimlet | bare window | Pimlet ÷ bare | goal | |",
             "|---|---|---|---|---|---|",
             f"| start to the first frame, main thread | {mega(gf)} | {mega(bf)} | "
             f"{ratio(gf, bf)} | ≤ 1.10× bare | {verdict(gf / bf, 1.10)} |",
             f"| timer ticks before the first frame | {early_ticks} | 0 | | none | "
             f"{verdict(early_ticks, 0)} |",
             f"| other threads, to 2 s after the first frame | {mega(g_other)} | "
             f"{mega(b_other)} | | | |",
             f"| the attract screen, 10 s, all threads | "
             f"{mega(sum(c.total for c in attract.values()))} | — | | | |",
             f"| F1, the key's handling (press and release) | {mega(f1_key)} | — | | ≤ 3 M | "
             f"{verdict(f1_key, 3e6)} |",
             f"| F1 and the countdown to the first letters, main thread | "
             f"{mega(main_thread(f1).total)} | — | | | |",
             f"| one running tick ({ticks} / {bare_ticks} ticks; bare: its timer label) | "
             f"{kilo(tick)} | {kilo(bare_tick)} | {ratio(tick, bare_tick)} | | |",
             f"| one hit, the key's handling ({hits} keys; keyboard shown) | {kilo(hit)} | — | "
             f"{ratio(hit, bare_key)} | | |",
             f"| the first miss, the key's handling (the miss picture read) | "
             f"{kilo(first_miss)} | {kilo(bare_first)} | {ratio(first_miss, bare_first)} | | |",
             f"| one miss, the key's handling ({misses} / {bare_keys} keys after the first) | "
             f"{kilo(miss)} | {kilo(bare_key)} | {ratio(miss, bare_key)} | ≤ 1.5× bare | "
             f"{verdict(miss / bare_key if miss and bare_key else None, 1.5)} |"]
    for n, spent in reads:
        lines.append(f"| the statistics read, {n} games stored | {mega(spent)} | — | | | |")
    command = " ".join(["bench/instructions.py"] + sys.argv[1:])
    report = [f"Machine: {machine()}; valgrind "
              f"{subprocess.run(['valgrind', '--version'], capture_output=True, text=True).stdout.strip()}.",
              "", f"Command: `{command}` ({time.monotonic() - began:.0f} s).", ""] + lines
    print("\n" + "\n".join(report))
    if a.markdown:
        a.markdown.write_text("\n".join(report) + "\n")


if __name__ == "__main__":
    main()
