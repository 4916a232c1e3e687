#!/usr/bin/env python3
"""Records a drive to a level's goal, as the keyboard axes a player would hold, for the replay test.

A simple autopilot drives car 0 through the game's scripted driver (headless, so the run is the same every time)
along the level's last hint, the arrows that show the whole way, steering toward a point a few metres ahead and
easing off before sharp bends. Every change of the pressed buttons is written down with the frames between them,
and the whole drive lands in tests/levels/drives/levelNN.script, which the replay test plays back.

Usage: record_level_drive.py SKIDLINE N [N...]
"""
import json
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
STEP = 6  # frames between two looks at the car


def load_level(n):
    with open(os.path.join(ROOT, "assets", "scenes", "levels", f"level{n:02d}.json")) as f:
        text = f.read()
    body = "\n".join(l for l in text.splitlines() if not l.lstrip().startswith("//"))
    return json.loads(body)


def path_of(level):
    objs = {o["name"]: o for o in level["objects"]}
    last = objs["Hints"]["children"][-1]
    pts = [tuple(a["position"]) for a in last["children"]]
    g = objs["Goal"]["position"]
    pts.append((g[0], g[1], g[2]))
    return pts


class Game:
    def __init__(self, exe, n):
        self.p = subprocess.Popen([exe, "--headless", "--script", "-", "--prefs", ":memory:", "--car", "0",
                                   "--scene", f"Level {n}"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def ask(self, req):
        self.p.stdin.write(json.dumps(req) + "\n")
        self.p.stdin.flush()
        return json.loads(self.p.stdout.readline())

    def close(self):
        self.ask({"do": "quit"})
        self.p.wait()


def heading(dx, dz):
    return math.degrees(math.atan2(dx, dz))


def wrap(a):
    return (a + 180.0) % 360.0 - 180.0


def record(exe, n, limit_s=150.0):
    pts = path_of(load_level(n))
    g = Game(exe, n)
    lines = [{"do": "seconds", "t": 1.25}, {"do": "key", "key": "K", "action": "tap"}, {"do": "frames", "n": 1}]
    for l in lines:
        g.ask(l)
    held, idle, i, t = (0, 0), 0, 0, 0.0
    done = False
    while t < limit_s and not done:
        s = g.ask({"do": "state", "object": "@Controller"})
        x, y, z = s["position"]
        yaw = s["euler"][1]
        speed = g.ask({"do": "get", "object": "@Controller", "component": "Controller", "field": "CurrentSpeed"})["value"]
        while i < len(pts) - 1 and math.hypot(pts[i][0] - x, pts[i][2] - z) < 7.0:
            i += 1
        tx, _, tz = pts[i]
        err = wrap(heading(tx - x, tz - z) - yaw)
        # The bend ahead: how far the way turns within the next few points.
        j = min(i + 3, len(pts) - 1)
        k = min(j + 1, len(pts) - 1)
        bend = abs(wrap(heading(pts[k][0] - pts[i][0], pts[k][2] - pts[i][2]) - heading(tx - x, tz - z))) if k > i else 0
        if os.environ.get("TRACE"): print(f"{t:5.1f} ({x:6.1f},{z:6.1f}) yaw={yaw:6.1f} v={speed:5.1f} i={i} err={err:6.1f} bend={bend:5.1f} held={held}")
        slow = 28 if bend > 40 else (40 if bend > 20 else 999)
        throttle = 1 if speed < slow else (-1 if speed > slow + 8 else 0)
        steer = 1 if err > 3 else (-1 if err < -3 else 0)
        want = (throttle, steer)
        if want != held:
            if idle:
                lines.append({"do": "frames", "n": idle})
                idle = 0
            for axis, old, new in (("Vertical", held[0], throttle), ("Horizontal", held[1], steer)):
                if old != new:
                    req = {"do": "axis", "name": axis, "value": new}
                    g.ask(req)
                    lines.append(req)
            held = want
        g.ask({"do": "frames", "n": STEP})
        idle += STEP
        t += STEP / 60.0
        done = g.ask({"do": "get", "object": "Goal", "component": "LevelManager", "field": "coinBool"})["value"]
    if idle:
        lines.append({"do": "frames", "n": idle})
    g.close()
    return lines, done, t


def main():
    exe = sys.argv[1]
    out = os.path.join(ROOT, "tests", "levels", "drives")
    os.makedirs(out, exist_ok=True)
    for n in map(int, sys.argv[2:]):
        lines, done, t = record(exe, n)
        print(f"level {n}: {'reached the goal' if done else 'did not reach the goal'} after {t:.1f} s")
        if done:
            with open(os.path.join(out, f"level{n:02d}.script"), "w") as f:
                for l in lines:
                    f.write(json.dumps(l, separators=(",", ":")) + "\n")


if __name__ == "__main__":
    main()
