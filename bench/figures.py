#!/usr/bin/env python3
"""The game's speed figures, measured in one run and printed as rates and ratios (medians over --rounds):

  frame rate at Low, Medium and High  frames / seconds between two driver time stamps taken 12 s apart while the
                                      car slides round the drift arena, in a 1280x720 window on a virtual display
                                      (Xvfb) with Mesa's software GL on 4 threads, uncapped (--max-fps 0);
                                      with --adaptive also capped at 60 with the adaptive render scale at work
  headless game s per wall s          the whole process on one core (taskset -c 0, --core N, or the first of --cores)
                                      for every car: start, load, 600 s of sliding in the arena at 60 frames a
                                      second, quit
  start to first drawn frame          window: from starting the program to the reply after its first frame
  start to first driver reply         headless: from starting the program to the reply to {"do":"time"}
  peak memory                         window, Medium, driving: the maximum resident set from /usr/bin/time -v
  dent ratio                          one dent on a 100k-vertex body / a plain pass (bench_effects)

Usage: bench/figures.py [--build DIR] [--rounds N] [--skip-window] [--skip-headless] [--adaptive] [--cars 0,8]
                        [--scene NAME]  (default: the drift arena; e.g. --scene Game for the city)
                        [--cores LIST]  (taskset CPU list for every run, e.g. 0-4; headless runs take its first core)
                        [--core N]  (the core the headless runs are pinned to instead)
With --adaptive the capped rows also give the render scale each level settled at (the median of the last 6 s).
Needs Xvfb (the window figures are skipped without it) and a Release build of the game and its benchmarks.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

DRIVE = [
    {"do": "key", "key": "K", "action": "tap"},
    {"do": "set", "static": "EffectAnimation.drifting", "value": True},
    {"do": "axis", "name": "Vertical", "value": 1},
    {"do": "seconds", "t": 2},
    {"do": "axis", "name": "Horizontal", "value": 1},
]


def script(lines):
    return "".join(json.dumps(r) + "\n" for r in lines)


class Display:
    """A virtual X display of our own, started once, so the window figures do not include starting a server."""

    def __init__(self):
        self.proc = None
        self.name = None

    def __enter__(self):
        if not shutil.which("Xvfb"):
            return None
        for n in range(140, 200):
            if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
                continue
            self.proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                    self.name = f":{n}"
                    return self
                if self.proc.poll() is not None:
                    break
                time.sleep(0.05)
            self.stop()
        return None

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait()
        self.proc = None

    def __exit__(self, *exc):
        self.stop()


def window_env(display):
    env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1", LP_NUM_THREADS="4")
    env.pop("WAYLAND_DISPLAY", None)
    return env


def run_replies(cmd, lines, env=None, timeout=300):
    """Runs the game with a script on standard input; returns (replies, stderr, wall seconds)."""
    t0 = time.perf_counter()
    p = subprocess.run(cmd, input=script(lines), capture_output=True, text=True, env=env, timeout=timeout)
    wall = time.perf_counter() - t0
    replies = [json.loads(l) for l in p.stdout.splitlines() if l.startswith("{")]
    if p.returncode != 0 or any(not r.get("ok", False) for r in replies):
        raise RuntimeError(f"{' '.join(cmd)} failed ({p.returncode}): {p.stdout[-400:]} {p.stderr[-800:]}")
    return replies, p.stderr, wall


def first_reply_seconds(cmd, first, env=None, core=None):
    """From starting the program to reading its first reply line; pinned to one core when given (without starting
    taskset first, whose own start would count)."""
    pin = (lambda: os.sched_setaffinity(0, {core})) if core is not None else None
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env,
                         preexec_fn=pin)
    p.stdin.write(json.dumps(first) + "\n")
    p.stdin.flush()
    line = p.stdout.readline()
    t = time.perf_counter() - t0
    p.stdin.write('{"do":"quit"}\n')
    p.stdin.close()
    p.wait(timeout=60)
    if '"ok":true' not in line:
        raise RuntimeError(f"{' '.join(cmd)}: first reply {line!r}")
    return t


OLD_CLI = False  # a build from before --quality and --max-fps: Medium only, capped at 60
CORES = None     # --cores: the CPUs every run is pinned to (window runs all of them, headless runs the first)


def pinned(cmd):
    return ["taskset", "-c", CORES] + cmd if CORES else cmd


SCENE = "Drift"  # where the frame rates and the headless rates are measured (--scene)
CORE = 0  # the core the headless runs are pinned to (--core)


def frame_rate(game, display, quality, max_fps, seconds=12.0, memory=False):
    """Frames per second between two time stamps `seconds` apart, the peak memory (with memory=True) and the render
    scale the run settled at: the median of the scale after each of the last 6 of its whole seconds."""
    cmd = [game, "--script", "-", "--prefs", ":memory:", "--scene", SCENE, "--width", "1280", "--height", "720"]
    if not OLD_CLI:
        cmd += ["--quality", quality, "--max-fps", str(max_fps)]
    if memory:
        cmd = ["/usr/bin/time", "-v"] + cmd
    whole = int(seconds)
    lines = DRIVE + [{"do": "time"}]
    for _ in range(whole):
        lines += [{"do": "seconds", "t": 1.0}, {"do": "platform"}]
    if seconds > whole:
        lines.append({"do": "seconds", "t": seconds - whole})
    lines += [{"do": "time"}, {"do": "quit"}]
    replies, err, _ = run_replies(pinned(cmd), lines, env=window_env(display))
    times = [r for r in replies if "unscaledTime" in r]
    a, b = times[-2], times[-1]
    fps = (b["frame"] - a["frame"]) / (b["unscaledTime"] - a["unscaledTime"])
    scales = [r["renderScale"] for r in replies if "renderScale" in r][-6:]
    scale = statistics.median(scales) if scales else None
    peak = None
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", err)
    if m:
        peak = int(m.group(1)) / 1024.0
    return fps, peak, scale


def headless_rate(game, car, game_seconds=600.0):
    cmd = [game, "--headless", "--script", "-", "--prefs", ":memory:", "--scene", SCENE, "--car", str(car)]
    lines = DRIVE + [{"do": "seconds", "t": game_seconds}, {"do": "quit"}]
    _, _, wall = run_replies(["taskset", "-c", str(CORE)] + cmd, lines)
    return (game_seconds + 2.0) / wall


def median(xs):
    return statistics.median(xs) if xs else float("nan")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--skip-window", action="store_true")
    ap.add_argument("--skip-headless", action="store_true")
    ap.add_argument("--adaptive", action="store_true", help="also the frame rate capped at 60 with the adaptive scale")
    ap.add_argument("--cars", default="0,1,2,3,4,5,6,7,8,9")
    ap.add_argument("--scene", default="Drift", help="the scene driven for the frame rates and headless rates")
    ap.add_argument("--core", type=int, default=None, help="the core the headless runs are pinned to (default: the first of --cores, or 0)")
    ap.add_argument("--old-cli", action="store_true", help="a build without --quality and --max-fps (Medium only)")
    ap.add_argument("--cores", default=None, help="taskset CPU list for every run (headless runs take its first core)")
    a = ap.parse_args()
    global OLD_CLI, SCENE, CORE, CORES
    OLD_CLI = a.old_cli
    CORES = a.cores
    SCENE = a.scene
    CORE = a.core if a.core is not None else (int(re.split(r"[,-]", a.cores)[0]) if a.cores else 0)
    game = os.path.join(a.build, "app", "skidline")
    if not os.path.exists(game):
        sys.exit(f"figures: no game at {game}; build it first")
    rows = []

    if not a.skip_headless:
        for car in [int(c) for c in a.cars.split(",")]:
            r = median([headless_rate(game, car) for _ in range(a.rounds)])
            rows.append((f"headless {SCENE}, car {car}, game s per wall s (one core)", f"{r:.0f}", ">= 2000"))
        t = median([first_reply_seconds([game, "--headless", "--script", "-", "--prefs", ":memory:"], {"do": "time"},
                                        core=CORE)
                    for _ in range(max(a.rounds, 5))])
        rows.append(("start to first driver reply, headless, s", f"{t:.3f}", "<= 0.03"))

    if not a.skip_window:
        with Display() as d:
            if d is None:
                print("figures: Xvfb is not installed or does not start; the window figures are left out")
            else:
                levels = (("Medium", ">= 60"),) if OLD_CLI else (("Low", ">= 90"), ("Medium", ">= 60"), ("High", ">= 30"))
                for q, goal in levels:
                    fps = median([frame_rate(game, d.name, q, 0)[0] for _ in range(a.rounds)])
                    rows.append((f"frames per second driving in {SCENE}, {q} (uncapped)", f"{fps:.1f}", goal))
                if a.adaptive:
                    for q in ("Low", "Medium", "High"):
                        runs = [frame_rate(game, d.name, q, 60) for _ in range(a.rounds)]
                        fps = median([r[0] for r in runs])
                        rows.append((f"frames per second driving, {q}, capped at 60, adaptive scale", f"{fps:.1f}", "60"))
                        scales = [r[2] for r in runs if r[2] is not None]
                        if scales:
                            rows.append((f"render scale settled at, {q}, capped at 60", f"{median(scales):.2f}",
                                         ">= 0.75" if q == "Medium" else "-"))
                t = median([first_reply_seconds(pinned([game, "--script", "-", "--prefs", ":memory:", "--width", "1280",
                                                        "--height", "720"]), {"do": "frames", "n": 1}, env=window_env(d.name))
                            for _ in range(max(a.rounds, 5))])
                rows.append(("start to first drawn frame, window, s", f"{t:.3f}", "<= 0.3"))
                peak = median([frame_rate(game, d.name, "Medium", 60, seconds=10.0, memory=True)[1] or float("nan")
                               for _ in range(a.rounds)])
                rows.append(("peak memory, window, driving, MiB", f"{peak:.0f}", "<= 150"))

    bench_effects = os.path.join(a.build, "bench", "effects", "bench_effects")
    if os.path.exists(bench_effects):
        ratios = []
        for _ in range(a.rounds):
            out = subprocess.run([bench_effects, "--benchmark_filter=BM_PlainPass|BM_Collision"], capture_output=True,
                                 text=True).stdout
            m = re.search(r"Collision / plain pass: ([0-9.]+)", out)
            if m:
                ratios.append(float(m.group(1)))
        rows.append(("one dent on a 100k-vertex body / a plain pass", f"{median(ratios):.2f}", "<= 2.0"))

    width = max(len(r[0]) for r in rows) if rows else 0
    print(f"{'figure':<{width}}  {'measured':>9}  goal")
    for name, value, goal in rows:
        print(f"{name:<{width}}  {value:>9}  {goal}")


if __name__ == "__main__":
    main()
