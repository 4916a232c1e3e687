#!/usr/bin/python3
"""Drives a scripted run of the game headless and plots it: speed, body slip angle and the sampled rear wheel's
sideways slip, steering and throttle, and the drift earnings over time, to a PNG.

    scripts/telemetry.py --car 8 --run keys --out slide.png
    scripts/telemetry.py --car 2 --run handbrake --seconds 4 --out handbrake.png

Runs (each starts in "Drift" at the car's start point):
  keys       drift mode, full throttle, then a keyboard player: full lock into the slide while the tail is not out
             far enough, opposite lock when it swings too far, nothing in between, seeing the car 0.15 s late
  steady     drift mode, smooth steering on the slip angle and the yaw rate
  handbrake  40 mph, then full lock and the handbrake
The game is build/app/skidline (or --game PATH); it talks the scripted driver's one-JSON-object-a-line protocol.
Needs python3-matplotlib (scripts/install-deps.sh installs it).
"""
import argparse
import collections
import json
import math
import os
import subprocess
import sys

FRAME = 1.0 / 60.0


class Game:
    """The game headless, one request in and one reply out."""

    def __init__(self, path, car, scene):
        self.proc = subprocess.Popen(
            [path, "--headless", "--script", "-", "--prefs", ":memory:", "--car", str(car), "--scene", scene],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def ask(self, request):
        self.proc.stdin.write(json.dumps(request) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            sys.exit("telemetry: the game stopped answering")
        reply = json.loads(line)
        if not reply.get("ok"):
            sys.exit("telemetry: %s was refused: %s" % (json.dumps(request), reply.get("error")))
        return reply

    def get(self, component, field, obj="@Controller"):
        return self.ask({"do": "get", "object": obj, "component": component, "field": field})["value"]

    def close(self):
        try:
            self.ask({"do": "quit"})
        except SystemExit:
            pass
        self.proc.wait(timeout=10)


def heading(q):
    """Degrees of the nose about +Y from a quaternion [x, y, z, w] (yaw, forward toward right positive)."""
    x, y, z, w = q
    fx = 2 * (x * z + w * y)
    fz = 1 - 2 * (x * x + y * y)
    return math.degrees(math.atan2(fx, fz))


def wrap(a):
    return (a + 180.0) % 360.0 - 180.0


def sample(game):
    v = game.get("RigidBody", "velocity")
    state = game.ask({"do": "state", "object": "@Controller"})
    course = math.degrees(math.atan2(v[0], v[2]))
    flat = math.hypot(v[0], v[2])
    slip = wrap(course - heading(state["rotation"])) if flat > 0.5 else 0.0
    return {
        "mph": game.get("Controller", "CurrentSpeed"),
        "slip": slip,
        "yaw_rate": math.degrees(game.get("RigidBody", "angularVelocity")[1]),
        "wheel_slip": game.get("SkidMarks", "currentfrictionvalue", "@SkidMarks"),
        "skid_at": game.ask({"do": "get", "static": "SkidMarks.skidAt"})["value"],
        "earned": game.get("SkidMarks", "CurrentCurrency", "@SkidMarks"),
    }


def drive(game, args):
    rows = []
    game.ask({"do": "frames", "n": 70})
    im = "@InputManager"
    set_input = lambda field, value: game.ask(
        {"do": "set", "object": im, "component": "InputManager", "field": field, "value": value})
    game.ask({"do": "set", "object": im, "component": "InputManager", "field": "control", "value": "Touch"})
    set_input("Accel", 1.0)
    target = 40.0
    for _ in range(600):
        if game.get("Controller", "CurrentSpeed") >= target:
            break
        game.ask({"do": "frames", "n": 3})
    if args.run in ("keys", "steady"):
        game.ask({"do": "set", "static": "EffectAnimation.drifting", "value": True})
    seen = collections.deque()
    side = 1.0
    t = 0.0
    steps = int(args.seconds / (FRAME * args.every))
    for _ in range(steps):
        s = sample(game)
        out = -side * s["slip"]
        if args.run == "handbrake":
            accel, steer, brake = 0.0, side, 1.0
        elif args.run == "keys":
            seen.append(s)
            late = seen.popleft() if len(seen) > max(1, round(0.15 / (FRAME * args.every))) else s
            late_out = -side * late["slip"]
            steer = side if late_out < 32 else (-side if late_out > 52 else 0.0)
            accel, brake = (1.0 if late["mph"] < 38 else 0.0), 0.0
        else:
            spin = side * s["yaw_rate"]
            steer = max(-1.0, min(1.0, side * (0.06 * (42 - out) - 0.004 * spin + 0.3)))
            accel, brake = max(0.0, min(1.0, 0.15 * (38 - s["mph"]) + 0.4)), 0.0
        set_input("Accel", accel)
        set_input("Steer", steer)
        set_input("Brake", brake)
        s.update(t=t, steer=steer, accel=accel, brake=brake)
        rows.append(s)
        game.ask({"do": "frames", "n": args.every})
        t += FRAME * args.every
    return rows


def plot(rows, args):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    t = [r["t"] for r in rows]
    fig, axes = plt.subplots(4, 1, sharex=True, figsize=(10, 9))
    fig.suptitle("car %d, %s" % (args.car, args.run))
    axes[0].plot(t, [r["mph"] for r in rows], color="tab:blue")
    axes[0].axhline(20, color="grey", linestyle=":", linewidth=1)
    axes[0].set_ylabel("speed, mph")
    axes[1].plot(t, [r["slip"] for r in rows], label="body slip", color="tab:red")
    axes[1].plot(t, [r["yaw_rate"] / 4 for r in rows], label="yaw rate / 4, deg/s", color="tab:orange", linewidth=0.8)
    axes[1].set_ylabel("degrees")
    axes[1].legend(loc="upper right", fontsize="small")
    axes[2].plot(t, [r["wheel_slip"] for r in rows], label="rear wheel sideways slip", color="tab:purple")
    axes[2].plot(t, [r["skid_at"] for r in rows], label="skid threshold", color="grey", linestyle="--")
    axes[2].plot(t, [r["steer"] for r in rows], label="steering", color="tab:green", linewidth=0.8)
    axes[2].plot(t, [r["accel"] for r in rows], label="throttle", color="tab:cyan", linewidth=0.8)
    axes[2].set_ylabel("slip, input")
    axes[2].legend(loc="upper right", fontsize="small")
    axes[3].plot(t, [r["earned"] for r in rows], color="tab:olive")
    axes[3].set_ylabel("drift total")
    axes[3].set_xlabel("seconds")
    for a in axes:
        a.grid(True, alpha=0.3)
    fig.tight_layout()
    fig.savefig(args.out, dpi=100)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--car", type=int, default=8)
    p.add_argument("--run", choices=["keys", "steady", "handbrake"], default="keys")
    p.add_argument("--seconds", type=float, default=12.0)
    p.add_argument("--every", type=int, default=3, help="frames between samples (and input changes)")
    p.add_argument("--scene", default="Drift")
    p.add_argument("--game", default=os.path.join(root, "build", "app", "skidline"))
    p.add_argument("--out", default="telemetry.png")
    p.add_argument("--csv", help="also write the samples as CSV")
    args = p.parse_args()
    if not os.access(args.game, os.X_OK):
        sys.exit("telemetry: %s is not built (scripts/build.sh)" % args.game)
    game = Game(args.game, args.car, args.scene)
    try:
        rows = drive(game, args)
    finally:
        game.close()
    if args.csv:
        with open(args.csv, "w") as f:
            keys = list(rows[0].keys())
            f.write(",".join(keys) + "\n")
            for r in rows:
                f.write(",".join(str(r[k]) for k in keys) + "\n")
    plot(rows, args)
    earning = sum(1 for r in rows if r["wheel_slip"] >= r["skid_at"] and r["mph"] > 20)
    print("%s: %d samples over %.1f s, %.1f s above the skid threshold at over 20 mph, earned %d" % (
        args.out, len(rows), args.seconds, earning * FRAME * args.every, rows[-1]["earned"]))


if __name__ == "__main__":
    main()
