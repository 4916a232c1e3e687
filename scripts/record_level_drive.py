#!/usr/bin/env python3
"""Records a drive to a level's goal, as the keyboard keys a player would hold, for the replay test.

A simple autopilot drives a car through the game's scripted driver (headless, so the run is the same every time)
along the level's route as scripts/make_levels.py lays it (the way the last hint shows), steering toward the next
point, easing off before sharp bends and where the route sets a speed limit, and stopping short of each traffic lane
until no traffic car is near enough to reach it while the car crosses. Every change of the pressed keys is written
down with the frames between them, and the whole drive lands in tests/levels/drives/levelNN.script (car 0) or
tests/levels/drives/carC/levelNN.script, which the replay tests play back.

Usage: record_level_drive.py SKIDLINE [--car C] [--ignore-traffic] N [N...]
  --ignore-traffic  drive straight through the traffic lanes without waiting (printed, not saved)
"""
import argparse
import json
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
STEP = 6  # frames between two looks at the car
sys.dont_write_bytecode = True  # importing the level generator leaves nothing behind
sys.path.insert(0, HERE)
import make_levels  # noqa: E402


def route_of(n):
    course = make_levels.levels()[n - 1]["course"]
    return [(p, info) for p, info in course.route]


class Game:
    def __init__(self, exe, n, car):
        self.p = subprocess.Popen([exe, "--headless", "--script", "-", "--prefs", ":memory:", "--car", str(car),
                                   "--scene", f"Level {n}"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def ask(self, req):
        self.p.stdin.write(json.dumps(req) + "\n")
        self.p.stdin.flush()
        reply = json.loads(self.p.stdout.readline())
        if not reply.get("ok"):
            raise RuntimeError(f"{req} -> {reply}")
        return reply

    def close(self):
        self.ask({"do": "quit"})
        self.p.wait()


def heading(dx, dz):
    return math.degrees(math.atan2(dx, dz))


def wrap(a):
    return (a + 180.0) % 360.0 - 180.0


def lane_clear(traffic, hold, speed_mph):
    """No traffic car in the lane that could reach the crossing before this car is over it."""
    cx, cz = hold["at"]
    ux, uz = hold["dir"]
    # From a standstill: about 3.5 s to be clear of the lane; already rolling, less.
    need = 3.5 if speed_mph < 5 else 2.5
    for x, z, vx, vz in traffic:
        s = (x - cx) * ux + (z - cz) * uz      # along the lane: negative before the crossing
        off = abs((x - cx) * -uz + (z - cz) * ux)
        if off > hold["lane"] / 2 + 2:
            continue
        v = max(4.0, vx * ux + vz * uz)
        if -s < v * need + 8 and s < 4.5:
            return False
    return True


def aim(a, b, x, z, ahead):
    """The point `ahead` metres past the car's place along the leg from a to b, at most b."""
    dx, dz = b[0] - a[0], b[2] - a[2]
    length = math.hypot(dx, dz)
    if length < 1e-6:
        return b[0], b[2]
    t = max(0.0, ((x - a[0]) * dx + (z - a[2]) * dz) / length)
    t = min(length, t + ahead)
    return a[0] + dx * t / length, a[2] + dz * t / length


def corner_speed(angle):
    """What a keyboard driver takes a bend of `angle` degrees at, in mph."""
    return 20 if angle >= 70 else (30 if angle >= 35 else (45 if angle >= 15 else 999))


def plan_speed(pts, route, i, x, z, dist, ignore_traffic=False):
    """The fastest speed now (mph) from which the car can still brake to each of the next points' bend speed and
    limit, braking at 4 m/s^2 (what the keyboard's brake gives, with a margin)."""
    best, along = 999.0, dist
    here = (x, z)
    for k in range(i, min(i + 5, len(pts))):
        a, b = (here if k == i else (pts[k - 1][0], pts[k - 1][2])), (pts[k][0], pts[k][2])
        if k > i:
            along += math.dist(a, b)
        vc = route[k][1].get("v", 999)
        if route[k][1].get("hold") and not ignore_traffic:
            vc = 0
        if k + 1 < len(pts):
            turn = abs(wrap(heading(pts[k + 1][0] - b[0], pts[k + 1][2] - b[1]) - heading(b[0] - a[0], b[1] - a[1])))
            if math.dist(a, b) > 1:
                vc = min(vc, corner_speed(turn))
        if vc < 999:
            margin = 1.5 if vc == 0 else 8
            best = min(best, math.sqrt((vc / 2.237) ** 2 + 2 * 4.0 * max(0.0, along - margin)) * 2.237)
        # Inside the current leg its own limit holds.
        if k == i and route[k][1].get("v"):
            best = min(best, route[k][1]["v"])
    return best


def record(exe, n, car=0, ignore_traffic=False, limit_s=240.0):
    route = route_of(n)
    pts = [p for p, _ in route]
    g = Game(exe, n, car)
    lines = [{"do": "seconds", "t": 1.25}, {"do": "key", "key": "K", "action": "tap"}, {"do": "frames", "n": 1}]
    for l in lines:
        g.ask(l)
    cars = g.ask({"do": "find", "type": "AIController"})["objects"]
    held, idle, i, t = (0, 0, 0), 0, 1, 0.0
    done = False
    waited = 0.0
    stuck = backing = 0.0
    tries = 0
    back_steer = 1
    last = None
    last_yaw = None
    closest = math.inf
    while t < limit_s and not done:
        s = g.ask({"do": "state", "object": "@Controller"})
        x, y, z = s["position"]
        yaw = s["euler"][1]
        speed = g.ask({"do": "get", "object": "@Controller", "component": "Controller", "field": "CurrentSpeed"})["value"]
        # A sunk car comes back at a checkpoint: pick the way up again from the point nearest to it.
        if last and math.dist(last, (x, y, z)) > 12:
            i = min(range(1, len(pts)), key=lambda k: math.dist(pts[k], (x, y, z)))
            if i < len(pts) - 1 and abs(wrap(heading(pts[i][0] - x, pts[i][2] - z) - yaw)) > 90:
                i += 1
        last = (x, y, z)
        info = route[i][1]
        hold = None if ignore_traffic else info.get("hold")
        reach = 2.5 if hold else 7.0
        while i < len(pts) - 1 and math.hypot(pts[i][0] - x, pts[i][2] - z) < reach and not hold:
            i += 1
            info = route[i][1]
            hold = None if ignore_traffic else info.get("hold")
            reach = 2.5 if hold else 7.0
        tx, _, tz = pts[i]
        dist = math.hypot(tx - x, tz - z)
        # Aim a little way ahead along the line rather than at its far end, so the car keeps to the line.
        ax, az = aim(pts[i - 1], pts[i], x, z, max(6.0, min(20.0, 0.5 * speed / 2.237)))
        rate = wrap(yaw - last_yaw) / (STEP / 60.0) if last_yaw is not None else 0.0
        last_yaw = yaw
        err = wrap(heading(ax - x, az - z) - yaw) - 0.25 * rate
        slow = plan_speed(pts, route, i, x, z, dist, ignore_traffic)
        hand = 0
        if hold:
            # Brake to a stop on the hold line (or wherever the car is once over it), then wait for a gap.
            fx, fz = pts[i][0] - pts[i - 1][0], pts[i][2] - pts[i - 1][2]
            fl = math.hypot(fx, fz) or 1.0
            over = ((x - tx) * fx + (z - tz) * fz) / fl
            if over > -2.5 or (dist < 6 and speed < 3):
                traffic = []
                for path in cars:
                    st = g.ask({"do": "state", "object": path})
                    v = g.ask({"do": "get", "object": path, "component": "RigidBody", "field": "velocity"})["value"]
                    traffic.append((st["position"][0], st["position"][2], v[0], v[2]))
                if lane_clear(traffic, hold, speed):
                    i += 1
                    continue
                slow, hand, err = 0, 1, 0.0
                waited += STEP / 60.0
        if slow == 0:
            throttle = -1 if speed > 3 else 0
        else:
            throttle = 1 if speed < slow - 1 else (-1 if speed > slow + 3 else 0)
        # Over a jump the wheels do nothing: hold them straight unless far off line.
        dead = 15 if info.get("air") else 3
        steer = 1 if err > dead else (-1 if err < -dead else 0)
        # Against a wall: back off it, turning the other way, then go on.
        stuck = stuck + STEP / 60.0 if throttle > 0 and speed < 2 else 0.0
        if stuck > 1.0:
            backing, stuck = 1.2, 0.0
            tries += 1
        elif speed > 5:
            tries = 0
        # Hung up on something, backing off did not help twice: the reset key puts the car back on its wheels.
        if tries > 2:
            tries = 0
            for l in ({"do": "frames", "n": idle}, {"do": "key", "key": "P", "action": "tap"}):
                if l.get("n", 1):
                    g.ask(l)
                    lines.append(l)
            idle = 0
        if backing > 0:
            if backing == 1.2:
                back_steer = -1 if err > 0 else 1
            backing -= STEP / 60.0
            throttle, steer, hand = -1, back_steer, 0
        if os.environ.get("TRACE"):
            print(f"{t:5.1f} ({x:6.1f},{y:4.1f},{z:6.1f}) yaw={yaw:6.1f} v={speed:5.1f} i={i} err={err:6.1f} slow={slow:5.1f}")
        want = (throttle, steer, hand)
        if want != held:
            if idle:
                lines.append({"do": "frames", "n": idle})
                idle = 0
            for axis, old, new in (("Vertical", held[0], throttle), ("Horizontal", held[1], steer), ("Jump", held[2], hand)):
                if old != new:
                    req = {"do": "axis", "name": axis, "value": new}
                    g.ask(req)
                    lines.append(req)
            held = want
        g.ask({"do": "frames", "n": STEP})
        idle += STEP
        t += STEP / 60.0
        done = g.ask({"do": "get", "object": "Goal", "component": "LevelManager", "field": "coinBool"})["value"]
        for path in cars:
            p = g.ask({"do": "state", "object": path})["position"]
            closest = min(closest, math.dist(p, (x, y, z)))
    if idle:
        lines.append({"do": "frames", "n": idle})
    g.close()
    return lines, done, t, waited, closest


def cars_in(n):
    return bool(make_levels.levels()[n - 1]["course"].cars)


def main():
    ap = argparse.ArgumentParser(description="Record drives to the levels' goals.")
    ap.add_argument("exe")
    ap.add_argument("--car", type=int, default=0)
    ap.add_argument("--ignore-traffic", action="store_true")
    ap.add_argument("levels", type=int, nargs="+")
    a = ap.parse_args()
    out = os.path.join(ROOT, "tests", "levels", "drives")
    if a.car:
        out = os.path.join(out, f"car{a.car}")
    os.makedirs(out, exist_ok=True)
    for n in a.levels:
        lines, done, t, waited, closest = record(a.exe, n, a.car, a.ignore_traffic)
        print(f"level {n}, car {a.car}: {'reached the goal' if done else 'did not reach the goal'} after {t:.1f} s"
              f" ({waited:.1f} s waiting for traffic" + (f", {closest:.1f} m from the nearest traffic car)" if cars_in(n) else ")"))
        if done and not a.ignore_traffic:
            with open(os.path.join(out, f"level{n:02d}.script"), "w") as f:
                for l in lines:
                    f.write(json.dumps(l, separators=(",", ":")) + "\n")


if __name__ == "__main__":
    main()
