#!/usr/bin/python3
"""Benchmark of Pimlet against a bare Qt Widgets window, on an X server of its own (Xvfb).

Builds the game and the benchmark programs, then starts the game without and with a sound server
(a PulseAudio server of the benchmark's own, playing into a null sink), the bare window and the
bare window with a 100 ms timer label in turn, --runs times each (interleaved, the order
rotating), and measures them from outside with pimlet_bench_probe: start to the window mapped,
memory, CPU and voluntary context switches of the idle screen and of a running game, and
key-to-screen latency of misses. Last, pimlet_bench_stopwatch checks the stopwatch against the
clock under load and stalls. Prints a Markdown table with the goals and the machine.
"""

import argparse
import math
import os
import platform
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
GAME, GAME_SOUND = "Pimlet", "Pimlet, sound server"
BARE, BARE_TIMER, BARE_DIGITS = "bare window", "bare + 100 ms timer", "bare + digits timer"


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--runs", type=int, default=7, help="starts of each program (default 7)")
    p.add_argument("--keys", type=int, default=300,
                   help="keys typed into each program, spread over the runs (default 300)")
    p.add_argument("--phase", type=int, default=10, help="seconds of each CPU phase (default 10)")
    p.add_argument("--stopwatch-seconds", type=int, default=60,
                   help="length of the stopwatch runs (default 60; 0 skips them)")
    p.add_argument("--stall-seconds", type=int, default=30,
                   help="length of the run with stalls (default 30)")
    p.add_argument("--stalls", type=int, default=5, help="350 ms stalls in that run (default 5)")
    p.add_argument("--build", type=Path, default=REPO / "build" / "bench",
                   help="build folder (default build/bench)")
    p.add_argument("--no-build", action="store_true", help="use the programs as built")
    p.add_argument("--markdown", type=Path, help="also write the table to this file")
    p.add_argument("--digits-timer", action="store_true",
                   help="also run the first yardstick of the running game, a one- or two-digit "
                        "count in the default font, for its CPU figure")
    return p.parse_args()


def build(folder, targets=("pimlet_bench_stopwatch",)):
    """Builds the game, the probe, the bare window and `targets` into `folder`."""
    subprocess.run(["cmake", "-S", str(REPO), "-B", str(folder),
                    "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DPIMLET_BENCH=ON"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(folder), "-j", str(os.cpu_count() or 2), "--target",
                    "pimlet", "pimlet_bench_probe", "pimlet_bench_baseline", *targets],
                   check=True, stdout=subprocess.DEVNULL)


def scratch(prefix):
    """A folder for one benchmark's files, with a runtime folder in it as a session has."""
    work = Path(tempfile.mkdtemp(prefix=prefix))
    (work / "runtime").mkdir(mode=0o700)
    return work


def program_env(display, work):
    """The environment of every program measured: the benchmark's X server, the runtime folder
    of `scratch`, and a sound server address where nothing answers."""
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=str(work / "runtime"),
               QT_QPA_PLATFORM="xcb", PULSE_SERVER=f"unix:{work / 'nobody' / 'native'}")
    env.pop("WAYLAND_DISPLAY", None)
    return env


class Xvfb:
    """An X server of the benchmark's own on the first free display number from 140, or of
    PIMLET_BENCH_DISPLAYS ("FIRST-LAST" or one number), so that runs side by side can be given
    ranges of their own."""

    def __enter__(self):
        given = os.environ.get("PIMLET_BENCH_DISPLAYS")
        first, _, last = (given or "140").partition("-")
        n, last = int(first), int(last or first) if given else None
        while Path(f"/tmp/.X{n}-lock").exists() or Path(f"/tmp/.X11-unix/X{n}").exists():
            n += 1
            if last is not None and n > last:
                sys.exit(f"no display of PIMLET_BENCH_DISPLAYS={given} is free")
        self.display = f":{n}"
        self.proc = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        path = f"/tmp/.X11-unix/X{n}"
        for _ in range(200):
            try:
                with socket.socket(socket.AF_UNIX) as s:
                    s.connect(path)
                return self
            except OSError:
                time.sleep(0.05)
        self.proc.kill()
        sys.exit("Xvfb did not start")

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)


class SoundServer:
    """A PulseAudio server of the benchmark's own whose only output is a null sink."""

    def __init__(self, work):
        self.folder = work / "sound"
        self.folder.mkdir(mode=0o700)
        self.address = f"unix:{self.folder / 'native'}"

    def __enter__(self):
        script = self.folder / "server.pa"
        script.write_text("load-module module-null-sink sink_name=heard rate=48000 channels=1\n"
                          "set-default-sink heard\n"
                          f"load-module module-native-protocol-unix socket={self.folder / 'native'}"
                          " auth-anonymous=1\n")
        # Its files in its own folder, no D-Bus, and as root too (it warns, and runs).
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env.update(HOME=str(self.folder), XDG_RUNTIME_DIR=str(self.folder),
                   PULSE_RUNTIME_PATH=str(self.folder / "runtime"),
                   PULSE_STATE_PATH=str(self.folder / "state"),
                   DBUS_SESSION_BUS_ADDRESS=f"unix:path={self.folder / 'no-bus'}")
        self.log = open(self.folder / "server.log", "w")
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "-F", str(script), "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=no", "--realtime=no", "--high-priority=no", "--log-target=stderr"],
            env=env, stdout=subprocess.DEVNULL, stderr=self.log)
        for _ in range(100):
            if subprocess.run(["pactl", "info"], env=dict(os.environ, PULSE_SERVER=self.address),
                              capture_output=True).returncode == 0:
                return self
            time.sleep(0.1)
        self.proc.kill()
        sys.exit(f"the sound server did not start: {(self.folder / 'server.log').read_text()}")

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)
        self.log.close()


def play_folder(parent):
    """A fresh working folder with the game's pictures, as a player's game folder."""
    folder = Path(tempfile.mkdtemp(prefix="run-", dir=parent))
    for gif in (REPO / "assets").glob("*.gif"):
        shutil.copy(gif, folder)
    return folder


def probe(bins, env, work, program, args, keys, phase_ms, seed):
    """One start of one program; returns its figures as a dict of name -> float or list."""
    # The bare window without a timer does nothing once drawn: it is timed for start and memory.
    idle_ms = 0 if program == BARE else phase_ms
    game = program in (GAME, GAME_SOUND)
    # Digits: the game never asks for one, so that every key is a miss and sounds.
    cmd = [str(bins / "pimlet_bench_probe"), "--idle", str(idle_ms), "--game", str(phase_ms),
           "--keys", str(keys), "--key-gap", "210", "--key-jitter", "100", "--misses",
           "--seed", str(seed)]
    if game:
        cmd += ["--f1"]
    folder = play_folder(work)
    cmd += ["--log", str(folder / "output.txt"), "--"]
    cmd += [str(bins.parent / "src" / "pimlet")] if game else \
        [str(bins / "pimlet_bench_baseline")] + args
    out = subprocess.run(cmd, cwd=folder, env=env, capture_output=True, text=True, timeout=600)
    said = (folder / "output.txt").read_text(errors="replace")
    if out.returncode != 0:
        sys.exit(f"{program}: the probe failed\n{out.stdout}{out.stderr}{said}")
    # Each game must have had the sound it is measured with: played, or none answering.
    if keys and program == GAME_SOUND and "no sound server" in said:
        sys.exit(f"{program}: the game did not reach the sound server\n{said}")
    if keys and program == GAME and "no sound server" not in said:
        sys.exit(f"{program}: the game found a sound server\n{said}")
    figures = {}
    for line in out.stdout.splitlines():
        name, *values = line.split()
        if name == "key_ms":
            figures[name] = [float(v) for v in values]
        elif name != "window":
            figures[name] = float(values[0])
        else:
            figures[name] = values[0]
    shutil.rmtree(folder, ignore_errors=True)
    return figures


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, math.ceil(p / 100 * len(ordered)) - 1)]


def spread(values, digits):
    """median [min–max]"""
    f = f"{{:.{digits}f}}"
    return f"{f.format(statistics.median(values))} [{f.format(min(values))}–{f.format(max(values))}]"


def machine():
    model = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo")
                  if l.startswith("model name")), platform.processor())
    mem_kb = next(int(l.split()[1]) for l in open("/proc/meminfo") if l.startswith("MemTotal"))
    qt = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libqt6widgets6"],
                        capture_output=True, text=True).stdout or "?"
    return (f"{os.cpu_count()} cores ({model}), {mem_kb / 1048576:.1f} GiB memory, "
            f"{platform.system()} {platform.release()}, Qt {qt}, Xvfb 1280x1024x24, no window manager")


def stopwatch(bins, env, work, seconds, stall_seconds, stalls):
    rows = []
    for label, length, extra in (
            (f"{seconds} s, every core busy", seconds, ["--load"]),
            (f"{stall_seconds} s, {stalls} stalls of 350 ms", stall_seconds,
             ["--stalls", str(stalls)])):
        folder = play_folder(work)
        out = subprocess.run([str(bins / "pimlet_bench_stopwatch"), "--seconds", str(length)] +
                             extra, cwd=folder, env=env, capture_output=True, text=True,
                             timeout=length + 120)
        line = next((l for l in out.stdout.splitlines() if l.startswith("stopwatch")), "")
        words = line.split()
        f = dict(zip(words[1::2], words[2::2]))
        if not f:
            sys.exit(f"stopwatch: no result\n{out.stdout}{out.stderr}")
        verdict = "met" if words[-1] == "ok" else "**missed**"
        rows.append(f"| stopwatch, {label} | {f['elapsed_tenths']} tenths, off by "
                    f"{f['final_diff_tenths']} at the end, worst {f['worst_diff_tenths']} of "
                    f"{f['samples']} looks | within 1 tick | {verdict} |")
        print(rows[-1], flush=True)
        shutil.rmtree(folder, ignore_errors=True)
    return rows


def table(results, phase_s):
    g, gs, b, t = (results[n] for n in (GAME, GAME_SOUND, BARE, BARE_TIMER))
    d = results.get(BARE_DIGITS)

    def col(rs, key, digits=1, scale=1.0):
        vals = [r[key] * scale for r in rs if key in r]
        return (spread(vals, digits), statistics.median(vals)) if vals else ("—", None)

    def keys(rs, p):
        pooled = [v for r in rs for v in r["key_ms"] if v >= 0]
        per_run = [percentile([v for v in r["key_ms"] if v >= 0], p) for r in rs]
        return (f"{percentile(pooled, p):.2f} [{min(per_run):.2f}–{max(per_run):.2f}]",
                percentile(pooled, p), len(pooled))

    lines = ["| figure | Pimlet | Pimlet, sound server | bare window | bare + 100 ms timer | "
             "Pimlet ÷ baseline | with sound ÷ baseline | goal | |",
             "|---|---|---|---|---|---|---|---|---|"]

    def ratio(value, to):
        return f"{value / to:.2f}×" if value is not None and to else "—"

    def row(name, gc, sc, bc, tc, to, goal="", limit=None, absolute=False):
        """One figure of both games; the goal is met when both meet it."""
        if absolute:
            ratios, values = ("—", "—"), (gc[1], sc[1])
        else:
            ratios = (ratio(gc[1], to), ratio(sc[1], to))
            values = tuple(v / to if v is not None and to else None for v in (gc[1], sc[1]))
        verdict = ""
        if limit is not None:
            verdict = "met" if all(v is not None and v <= limit for v in values) else "**missed**"
        lines.append(f"| {name} | {gc[0]} | {sc[0]} | {bc[0]} | {tc[0]} | {ratios[0]} | "
                     f"{ratios[1]} | {goal} | {verdict} |")

    none = ("—", None)
    start = [col(rs, "start_ms") for rs in (g, gs, b, t)]
    row("start to window mapped, ms", *start, start[2][1], "≤ 1.15× bare", 1.15)
    paint = [col(rs, "first_paint_ms") for rs in (g, gs, b, t)]
    row("start to first content on screen, ms", *paint, paint[2][1])
    rss = [col(rs, "rss_kb", 1, 1 / 1024) for rs in (g, gs, b, t)]
    row("VmRSS at 3 s, MiB", *rss, rss[2][1], "≤ 1.2× bare", 1.2)
    hwm = [col(rs, "hwm_kb", 1, 1 / 1024) for rs in (g, gs, b, t)]
    row("VmHWM at 3 s, MiB", *hwm, hwm[2][1])
    idle = [col(rs, "idle_cpu_ms", 2) for rs in (g, gs, b, t)]
    row(f"CPU, idle screen (Pimlet: attract), ms per {phase_s} s", *idle, None,
        f"≤ {25 * phase_s / 10:g} ms per {phase_s} s", 25 * phase_s / 10, absolute=True)
    vcsw = [col(rs, "idle_vcsw", 0) for rs in (g, gs, b, t)]
    row(f"voluntary switches, idle screen, per {phase_s} s", *vcsw, None, absolute=True)
    game = [col(rs, "game_cpu_ms", 2) for rs in (g, gs)]
    row(f"CPU, running game / timer label, ms per {phase_s} s", *game, none, idle[3],
        idle[3][1], "≤ 1.0× bare + timer", 1.0)
    if d:
        digits = col(d, "idle_cpu_ms", 2)
        row(f"the same against the first yardstick (a 1–2 digit count), ms per {phase_s} s",
            *game, none, digits, digits[1])
    gv = [col(rs, "game_vcsw", 0) for rs in (g, gs)]
    row(f"voluntary switches, running game / timer label, per {phase_s} s", *gv, none, vcsw[3],
        vcsw[3][1])
    for p, name in ((50, "median"), (95, "p95")):
        gk, sk, tk = keys(g, p), keys(gs, p), keys(t, p)
        row(f"key to screen of a miss, {name}, ms ({gk[2]} / {sk[2]} / {tk[2]} keys)", gk, sk,
            none, tk, tk[1], "≤ 1.2× bare + timer", 1.2)
        lines.append(f"| the same, with sound ÷ without | | | | | | "
                     f"{sk[1] / gk[1]:.2f}× | | |")
    for name, rs in ((GAME, g), (GAME_SOUND, gs)):
        lost = sum(1 for r in rs for v in r["key_ms"] if v < 0)
        if lost:
            lines.append(f"| {name}: keys without a change on screen within 1 s | {lost} | "
                         "| | | | | | |")
    return lines


def main():
    a = parse_args()
    if not a.no_build:
        build(a.build)
    bins = a.build.resolve() / "bench"
    work = scratch("pimlet-bench-")
    keys_per_run = math.ceil(a.keys / a.runs)
    phase_ms = a.phase * 1000
    programs = [(GAME, [], keys_per_run), (GAME_SOUND, [], keys_per_run), (BARE, [], 0),
                (BARE_TIMER, ["--timer"], keys_per_run)]
    if a.digits_timer:
        programs.append((BARE_DIGITS, ["--timer-digits"], 0))
    results = {name: [] for name, _, _ in programs}
    began = time.monotonic()
    try:
        with Xvfb() as x, SoundServer(work) as sound:
            env = program_env(x.display, work)
            envs = {name: env for name, _, _ in programs}
            envs[GAME_SOUND] = dict(env, PULSE_SERVER=sound.address)
            # One untimed start of each fills the disk cache and the font caches.
            for name, args, _ in programs:
                probe(bins, envs[name], work, name, args, 0, 500, 0)
            for run in range(a.runs):
                order = programs[run % len(programs):] + programs[:run % len(programs)]
                for name, args, keys in order:
                    r = probe(bins, envs[name], work, name, args, keys, phase_ms, run + 1)
                    results[name].append(r)
                    print(f"run {run + 1}/{a.runs} {name}: start {r['start_ms']:.1f} ms, "
                          f"RSS {r['rss_kb'] / 1024:.1f} MiB"
                          + (f", idle CPU {r['idle_cpu_ms']:.1f} ms" if "idle_cpu_ms" in r else "")
                          + (f", game CPU {r['game_cpu_ms']:.1f} ms" if "game_cpu_ms" in r else "")
                          + (f", key median {statistics.median(r['key_ms']):.2f} ms"
                             if r.get("key_ms") else ""), flush=True)
            lines = table(results, a.phase)
            lines = [l for l in lines if l]
            if a.stopwatch_seconds > 0:
                lines += stopwatch(bins, env, work, a.stopwatch_seconds, a.stall_seconds, a.stalls)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    command = " ".join(["bench/run.py"] + sys.argv[1:])
    report = [f"Machine: {machine()}.", "",
              f"Command: `{command}` ({a.runs} runs of each program, interleaved; "
              f"{time.monotonic() - began:.0f} s).", "",
              "Each cell: median [min–max] over the runs; key latency: over all keys typed "
              "[min–max of the runs' own figure].", ""] + lines
    print("\n" + "\n".join(report))
    if a.markdown:
        a.markdown.write_text("\n".join(report) + "\n")


if __name__ == "__main__":
    main()
