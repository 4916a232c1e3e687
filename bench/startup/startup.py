#!/usr/bin/env python3
"""Start-up figures of a window, measured whole-process and side by side with another build when one is given:

  first drawn frame (second start)  from starting the program to the reply after its first frame: the garage,
                                    1280x720, GL's shader cache as a player's second start finds it
  first drawn frame (first start)   the same with an empty shader cache (a fresh folder each round)
  peak memory                       the maximum resident set (/usr/bin/time -v) while driving the drift arena
                                    (--scene: another, e.g. Game for the city) at Medium (--quality) for 10 s,
                                    capped at 60 frames a second

Each figure is the median over --rounds; with --against the two builds run in turn, round by round, so both see
the same machine, and the ratio (this build / the other) is printed. The runs are pinned to --cores.

Usage: bench/startup/startup.py [--build DIR] [--against DIR] [--rounds N] [--cores 5-9] [--skip-memory]
                                [--scene NAME] [--quality Low|Medium|High] [--memory-only]
Needs Xvfb and a Release build (cmake -DCMAKE_BUILD_TYPE=Release).
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import figures  # noqa: E402  (the shared display, environment and drive)


def first_frame(game, display, cores, cache=None):
    env = figures.window_env(display)
    if cache:
        env["MESA_SHADER_CACHE_DIR"] = cache
    cmd = ["taskset", "-c", cores, game, "--script", "-", "--prefs", ":memory:", "--width", "1280", "--height", "720"]
    return figures.first_reply_seconds(cmd, {"do": "frames", "n": 1}, env=env)


def peak_memory(game, display, cores, scene="Drift", quality="Medium"):
    cmd = ["taskset", "-c", cores, "/usr/bin/time", "-v", game, "--script", "-", "--prefs", ":memory:", "--scene", scene,
           "--width", "1280", "--height", "720", "--quality", quality, "--max-fps", "60"]
    lines = figures.DRIVE + [{"do": "seconds", "t": 10.0}, {"do": "quit"}]
    _, err, _ = figures.run_replies(cmd, lines, env=figures.window_env(display))
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", err)
    return int(m.group(1)) / 1024.0 if m else float("nan")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(figures.ROOT, "build"))
    ap.add_argument("--against", help="another build folder, measured in turn with this one")
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--cores", default="0-3", help="CPU list for taskset (default 0-3)")
    ap.add_argument("--skip-memory", action="store_true")
    ap.add_argument("--memory-only", action="store_true", help="only the peak memory (no first-frame rounds)")
    ap.add_argument("--scene", default="Drift", help="the scene driven for the peak memory (default Drift)")
    ap.add_argument("--quality", default="Medium", help="the quality level of the peak memory run (default Medium)")
    a = ap.parse_args()
    builds = [a.build] + ([a.against] if a.against else [])
    games = [os.path.join(b, "app", "skidline") for b in builds]
    for g in games:
        if not os.path.exists(g):
            sys.exit(f"startup: no game at {g}; build it first")

    figures_of = {g: {"second": [], "first": [], "peak": []} for g in games}
    with figures.Display() as d:
        if d is None:
            sys.exit("startup: Xvfb is not installed or does not start")
        for g in games:  # a start of each fills the shader cache the second starts read
            first_frame(g, d.name, a.cores)
        for _ in range(0 if a.memory_only else a.rounds):
            for g in games:
                f = figures_of[g]
                f["second"].append(first_frame(g, d.name, a.cores))
                with tempfile.TemporaryDirectory(prefix="skidline-cache-") as cache:
                    f["first"].append(first_frame(g, d.name, a.cores, cache))
        if not a.skip_memory:
            for _ in range(max(1, a.rounds // 2)):
                for g in games:
                    figures_of[g]["peak"].append(peak_memory(g, d.name, a.cores, a.scene, a.quality))

    rows = [("first drawn frame, window, second start, s", "second", "{:.3f}", "<= 0.3"),
            ("first drawn frame, window, first start, s", "first", "{:.3f}", ""),
            (f"peak memory, window, driving {a.scene}, {a.quality}, MiB", "peak", "{:.1f}", "<= 150")]
    head = f"{'figure':<44} {'this':>8}" + (f" {'other':>8} {'ratio':>6}" if a.against else "") + "  goal"
    print(head)
    for name, key, fmt, goal in rows:
        if not figures_of[games[0]][key]:
            continue
        vals = [statistics.median(figures_of[g][key]) if figures_of[g][key] else float("nan") for g in games]
        line = f"{name:<44} {fmt.format(vals[0]):>8}"
        if a.against:
            line += f" {fmt.format(vals[1]):>8} {vals[0] / vals[1]:>6.2f}"
        print(line + ("  " + goal if goal else ""))


if __name__ == "__main__":
    main()
