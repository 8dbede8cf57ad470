#!/usr/bin/python3
"""What the history of games costs the game, on an X server of its own (Xvfb).

Builds the game, the probe, the bare window and the history filler, fills a database with each
number of games asked for (pimlet_history_fill, realistic games of about 54 keystrokes), and
measures from outside with pimlet_bench_probe, --runs times each, interleaved, the order
rotating, each run in a fresh game folder with a copy of its database:

- the game's start (window mapped, first content) and memory with --stored games in the folder
  and with none, beside the bare window, and that the database is not open at start;
- a whole game played as a player does (the letters read off the keyboard window, F7, F1): the
  key that completes it to the results window mapped and to its first content, with --stored
  games and with none, and that the game was stored;
- `pimlet --stats` to its window mapped and to its first content with each number of --games,
  and what the read of the statistics costs in the process: the filler's median time of fresh
  reads and, under callgrind when valgrind is there, the instructions of a read, each against
  the read of 100 games.

Prints Markdown tables with the goals and the machine.
"""

import argparse
import shutil
import sqlite3
import statistics
import subprocess
import sys
import time
from pathlib import Path

from run import REPO, Xvfb, build, machine, play_folder, program_env, scratch, spread

GAME, BARE, COMPLETION, STATS = "Pimlet", "bare window", "completion", "pimlet --stats"
FILLER = "pimlet_history_fill"
STATS_GOAL_MS = 150
READ_GOAL = 2.0  # the read with the most games against the read of 100 games


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--runs", type=int, default=9, help="runs of each case (default 9)")
    p.add_argument("--stored", type=int, default=10000,
                   help="games stored for the start and the completion (default 10000)")
    p.add_argument("--games", type=int, nargs="+", default=[0, 100, 1000, 10000, 100000],
                   help="numbers of stored games for pimlet --stats "
                        "(default 0 100 1000 10000 100000)")
    p.add_argument("--letter-gap", type=int, default=100,
                   help="ms from one letter typed to the next in a whole game (default 100)")
    p.add_argument("--parts", nargs="+", choices=["start", "completion", "stats"],
                   default=["start", "completion", "stats"], help="what to measure (default all)")
    p.add_argument("--build", type=Path, default=REPO / "build" / "bench",
                   help="build folder (default build/bench)")
    p.add_argument("--no-build", action="store_true", help="use the programs as built")
    p.add_argument("--markdown", type=Path, help="also write the tables to this file")
    return p.parse_args()


def fill(bins, work, games):
    """A folder whose database holds that many games (none: no database); its keystrokes, the
    database's size in bytes, the filler's median read in ms and the instructions of a read."""
    folder = work / f"filled-{games}"
    folder.mkdir()
    if games == 0:
        return folder, 0, 0, None, None
    out = subprocess.run([str(bins / FILLER), str(folder), str(games), "1", "31"], check=True,
                         capture_output=True, text=True).stdout
    print(out.strip(), flush=True)
    return (folder, int(out.split(" games, ")[1].split()[0]),
            (folder / "pimlet.sqlite").stat().st_size,
            float(out.split("statistics read in ")[1].split()[0]), read_instructions(bins, folder))


def read_instructions(bins, folder):
    """The instructions of one read of the statistics by a fresh store, opening included, under
    callgrind: the filler adds no game and reads twice (its own look first, then one reader)."""
    if not shutil.which("valgrind"):
        return None
    out = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                          "--toggle-collect=services::SqliteHistory::statistics()",
                          str(bins / FILLER), str(folder), "0", "1", "1"],
                         check=True, capture_output=True, text=True).stderr
    collected = [line for line in out.splitlines() if "Collected :" in line]
    return int(collected[-1].split(":")[-1]) / 2 if collected else None


def stored_games(folder):
    db = folder / "pimlet.sqlite"
    if not db.exists():
        return 0
    with sqlite3.connect(db) as c:
        return c.execute("SELECT count(*) FROM games").fetchone()[0]


def probe(bins, env, work, filled, case, games, letter_gap):
    """One run of one case in a fresh game folder holding a copy of the filled database."""
    folder = play_folder(work)
    if games:
        shutil.copy(filled[games][0] / "pimlet.sqlite", folder)
    cmd = [str(bins / "pimlet_bench_probe"), "--idle", "0", "--log", str(folder / "output.txt")]
    # Memory at 3 s as in the main benchmark; the others need none and only wait less.
    cmd += ["--memory-at", "3000" if case in (GAME, BARE) else "600"]
    if case == COMPLETION:
        cmd += ["--play", "--letter-gap", str(letter_gap)]
    cmd += ["--"]
    cmd += [str(bins / "pimlet_bench_baseline")] if case == BARE else \
        [str(bins.parent / "src" / "pimlet")] + (["--stats"] if case == STATS else [])
    out = subprocess.run(cmd, cwd=folder, env=env, capture_output=True, text=True, timeout=120)
    if out.returncode != 0:
        sys.exit(f"{case}, {games} games: the probe failed\n{out.stdout}{out.stderr}"
                 f"{(folder / 'output.txt').read_text(errors='replace')}")
    figures = {}
    for line in out.stdout.splitlines():
        name, *values = line.split()
        if name != "window":
            figures[name] = float(values[0])
    if case == COMPLETION:
        figures["stored_after"] = stored_games(folder)
        if figures["stored_after"] != games + 1:
            sys.exit(f"completion, {games} games: the database holds {figures['stored_after']} "
                     f"games afterwards\n{(folder / 'output.txt').read_text(errors='replace')}")
    shutil.rmtree(folder, ignore_errors=True)
    return figures


def verdict(ok):
    return "met" if ok else "**missed**"


def start_table(results, stored):
    none, full, bare = results[(GAME, 0)], results[(GAME, stored)], results[(BARE, 0)]
    lines = [f"| figure | Pimlet, no history | Pimlet, {stored} games stored | bare window | "
             f"{stored} games ÷ none | {stored} games ÷ bare | goal | |",
             "|---|---|---|---|---|---|---|---|"]

    def row(name, key, scale=1.0, limit=None, goal=""):
        cols = [[r[key] * scale for r in rs] for rs in (none, full, bare)]
        n, f, b = (statistics.median(c) for c in cols)
        lines.append(f"| {name} | {spread(cols[0], 1)} | {spread(cols[1], 1)} | "
                     f"{spread(cols[2], 1)} | {f / n:.2f}× | {f / b:.2f}× | {goal} | "
                     f"{verdict(f / b <= limit and n / b <= limit) if limit else ''} |")

    row("start to window mapped, ms", "start_ms", 1.0, 1.15, "≤ 1.15× bare")
    row("start to first content on screen, ms", "first_paint_ms")
    row("VmRSS at 3 s, MiB", "rss_kb", 1 / 1024, 1.2, "≤ 1.2× bare")
    row("VmHWM at 3 s, MiB", "hwm_kb", 1 / 1024)
    opened = sum(r["history_open"] > 0 for r in none + full)
    lines.append(f"| runs with the database open at 3 s | {sum(r['history_open'] > 0 for r in none)}"
                 f" of {len(none)} | {sum(r['history_open'] > 0 for r in full)} of {len(full)} | "
                 f"| | | none | {verdict(opened == 0)} |")
    return lines


def completion_table(results, stored):
    none, full = results[(COMPLETION, 0)], results[(COMPLETION, stored)]
    lines = [f"| figure | no history | {stored} games stored | {stored} games ÷ none | goal | |",
             "|---|---|---|---|---|---|"]
    for name, key, limit in (("completing key to results window mapped, ms", "results_map_ms",
                              None),
                             ("completing key to results on screen, ms", "results_paint_ms", 1.1)):
        n, f = [r[key] for r in none], [r[key] for r in full]
        ratio = statistics.median(f) / statistics.median(n)
        lines.append(f"| {name} | {spread(n, 2)} | {spread(f, 2)} | {ratio:.2f}× | "
                     f"{'≤ 1.1× none' if limit else ''} | "
                     f"{verdict(ratio <= limit) if limit else ''} |")
    n, f = [r["after_cpu_ms"] for r in none], [r["after_cpu_ms"] for r in full]
    lines.append(f"| CPU from the completing key to 1.5 s after the results (the results, the "
                 f"game stored), ms | {spread(n, 1)} | {spread(f, 1)} | "
                 f"{statistics.median(f) / statistics.median(n):.2f}× | | |")
    opened = [sum(r["history_open_after"] > 0 for r in rs) for rs in (none, full)]
    lines.append(f"| runs with the game stored and the database open 1.5 s after the results | "
                 f"{opened[0]} of {len(none)} | {opened[1]} of {len(full)} | | | |")
    return lines


def stats_table(results, filled, games):
    lines = ["| stored games | keystrokes | database, MiB | start to window mapped, ms | "
             "start to first content, ms | VmRSS at 0.6 s, MiB | read in the process, ms | "
             "read, instructions | goal | |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    base = filled.get(100)
    for n in games:
        rs = results[(STATS, n)]
        paint = [r["first_paint_ms"] for r in rs]
        _, keystrokes, size, read_ms, instructions = filled[n]
        goals, met = [], []
        if n == max(games):
            goals.append(f"≤ {STATS_GOAL_MS} ms to content")
            met.append(verdict(statistics.median(paint) <= STATS_GOAL_MS) +
                       (" (every run)" if max(paint) <= STATS_GOAL_MS else " (median)"))
        read_cell = "" if read_ms is None else f"{read_ms:.2f}"
        cost_cell = "" if instructions is None else f"{instructions / 1e6:.2f} M"
        if base and n != 100 and read_ms is not None:
            read_cell += f" ({read_ms / base[3]:.2f}×)"
            if instructions is not None and base[4]:
                cost_cell += f" ({instructions / base[4]:.2f}×)"
            if n == max(games):
                ratio = instructions / base[4] if instructions and base[4] else read_ms / base[3]
                goals.append(f"read ≤ {READ_GOAL:g}× 100 games")
                met.append(verdict(ratio <= READ_GOAL))
        lines.append(f"| {n} | {keystrokes} | {size / 1048576:.1f} | "
                     f"{spread([r['start_ms'] for r in rs], 1)} | {spread(paint, 1)} | "
                     f"{spread([r['rss_kb'] / 1024 for r in rs], 1)} | {read_cell} | {cost_cell} | "
                     f"{'; '.join(goals)} | {'; '.join(met)} |")
    return lines


def main():
    a = parse_args()
    if not a.no_build:
        build(a.build, [FILLER])
    bins = a.build.resolve() / "bench"
    work = scratch("pimlet-history-bench-")
    cases = []
    if "start" in a.parts:
        cases += [(GAME, 0), (GAME, a.stored), (BARE, 0)]
    if "completion" in a.parts:
        cases += [(COMPLETION, 0), (COMPLETION, a.stored)]
    if "stats" in a.parts:
        cases += [(STATS, n) for n in a.games]
    began = time.monotonic()
    try:
        filled = {n: fill(bins, work, n) for n in sorted({n for _, n in cases})}
        results = {case: [] for case in cases}
        with Xvfb() as x:
            # No sound server answers: the game runs as it does without one.
            env = program_env(x.display, work)
            # One untimed run of each fills the disk cache and the font caches.
            for case, n in cases:
                probe(bins, env, work, filled, case, n, a.letter_gap)
            for run in range(a.runs):
                order = cases[run % len(cases):] + cases[:run % len(cases)]
                for case, n in order:
                    r = probe(bins, env, work, filled, case, n, a.letter_gap)
                    results[(case, n)].append(r)
                    print(f"run {run + 1}/{a.runs} {case}, {n} games: "
                          + (f"results on screen {r['results_paint_ms']:.2f} ms"
                             if case == COMPLETION else
                             f"start {r['start_ms']:.1f} ms, content {r['first_paint_ms']:.1f} ms,"
                             f" RSS {r['rss_kb'] / 1024:.1f} MiB"), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    command = " ".join(["bench/history.py"] + sys.argv[1:])
    report = [f"Machine: {machine()}.", "",
              f"Command: `{command}` ({a.runs} runs of each case, interleaved; "
              f"{time.monotonic() - began:.0f} s).", "",
              "Each cell: median [min–max] over the runs.", ""]
    if "start" in a.parts:
        report += ["The game's start:", ""] + start_table(results, a.stored) + [""]
    if "completion" in a.parts:
        report += ["A whole game, to its results window:", ""] + \
            completion_table(results, a.stored) + [""]
    if "stats" in a.parts:
        report += ["`pimlet --stats`:", ""] + stats_table(results, filled, a.games) + [""]
    print("\n" + "\n".join(report))
    if a.markdown:
        a.markdown.write_text("\n".join(report))


if __name__ == "__main__":
    main()
