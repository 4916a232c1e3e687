#!/usr/bin/env python3
"""Random driver input over every scene, for a given time, against one game process (usually the sanitizer build).

Loads each scene of the scene list in turn and throws random requests at it: keys, axes, touches, tilt, button
clicks, frames, field reads and writes with ordinary and hostile values, and hostile lines (garbage, huge numbers,
deep nesting, over-long lines). Checks that every request gets exactly one reply, that the car's and other objects'
poses stay finite, and samples the process's memory. Prints a table of figures at the end; exits 1 on a crash, a
missing reply, a sanitizer report or a NaN pose.

  scripts/soak.py --binary build-asan/app/skidline --minutes 15 [--seed N] [--log FILE]
"""
import argparse
import json
import math
import os
import random
import re
import select
import subprocess
import sys
import tempfile
import time

KEYS = ["W", "A", "S", "D", "Up", "Down", "Left", "Right", "Space", "Left Shift", "K", "T", "R", "P", "Q", "E", "Escape"]
AXES = ["Vertical", "Horizontal", "Jump", "Fire3"]
TYPES = ["Controller", "InputManager", "CarEffects", "SkidMarks", "RigidBody", "PhysicsWheel", "AudioSource", "Button",
         "ParticleSystem", "CameraController", "Spinner", "Blinker", "GameControl", "PauseMenu", "MeshRenderer"]
# A few fields per type, set to ordinary and hostile values.
FIELDS = {
    "Controller": ["m_Topspeed", "m_MaximumSteerAngle", "m_SlipLimit", "MaxSpeed"],
    "RigidBody": ["mass", "drag", "angularDrag", "velocity"],
    "PhysicsWheel": ["radius", "suspensionDistance", "motorTorque", "brakeTorque", "steerAngle"],
    "AudioSource": ["volume", "pitch", "minDistance", "maxDistance"],
    "ParticleSystem": ["emissionRate", "maxParticles", "startLifetime", "startSize"],
    "CarEffects": ["demolutionRange", "maxMoveDelta"],
    "Spinner": ["degreesPerSecond"],
}
HOSTILE_NUMBERS = ["1e39", "-1e39", "1e400", "1e300", "-1", "0", "2147483648", "4294967296", "18446744073709551615",
                   "18446744073709551616", "1e-45", "9.2e18", "NaN", "Infinity"]


def scene_names(root):
    text = open(os.path.join(root, "assets", "scenes", "scenes.json"), encoding="utf-8").read()
    text = re.sub(r"(?m)^\s*//.*$", "", text)
    return [s["name"] for s in json.loads(text)["scenes"]]


class Game:
    def __init__(self, binary, seed, stderr_path, timeout):
        self.prefs = tempfile.mkdtemp(prefix="skidline-soak-")
        self.err = open(stderr_path, "w")
        env = dict(os.environ)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=1:halt_on_error=1:abort_on_error=0")
        env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
        supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp")
        if os.path.exists(supp):
            env.setdefault("LSAN_OPTIONS", "suppressions=" + supp + ":print_suppressions=0")
        self.p = subprocess.Popen([binary, "--headless", "--script", "-", "--seed", str(seed),
                                   "--prefs", os.path.join(self.prefs, "prefs.db")],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.err, env=env)
        self.timeout = timeout
        self.buf = b""

    def ask(self, line):
        """Sends one line; returns the reply (a dict), or None when the game died or did not answer in time."""
        try:
            self.p.stdin.write(line.encode() + b"\n")
            self.p.stdin.flush()
        except BrokenPipeError:
            return None
        deadline = time.time() + self.timeout
        while b"\n" not in self.buf:
            left = deadline - time.time()
            if left <= 0:
                return None
            r, _, _ = select.select([self.p.stdout], [], [], left)
            if not r:
                return None
            chunk = os.read(self.p.stdout.fileno(), 1 << 20)
            if not chunk:
                return None
            self.buf += chunk
        line_out, self.buf = self.buf.split(b"\n", 1)
        return json.loads(line_out)

    def rss_kb(self):
        try:
            for l in open("/proc/%d/status" % self.p.pid):
                if l.startswith("VmRSS:"):
                    return int(l.split()[1])
        except OSError:
            pass
        return 0


def finite(v):
    if isinstance(v, list):
        return all(finite(x) for x in v)
    return isinstance(v, (int, float)) and math.isfinite(v)


def random_request(rng, objects):
    k = rng.random()
    if k < 0.18:
        return json.dumps({"do": "frames", "n": rng.randint(1, 90)})
    if k < 0.30:
        return json.dumps({"do": "key", "key": rng.choice(KEYS), "action": rng.choice(["down", "up", "tap"])})
    if k < 0.40:
        v = rng.choice([None, rng.uniform(-1.5, 1.5), 1, -1, 0])
        return json.dumps({"do": "axis", "name": rng.choice(AXES), "value": v})
    if k < 0.45:
        return json.dumps({"do": "accel", "x": rng.uniform(-2, 2), "y": rng.uniform(-2, 2), "z": rng.uniform(-2, 2)})
    if k < 0.52:
        return json.dumps({"do": "touch", "id": rng.randint(0, 5), "phase": rng.choice(["began", "moved", "stationary", "ended", "canceled"]),
                           "x": rng.uniform(-100, 2500), "y": rng.uniform(-100, 1200), "dx": rng.uniform(-50, 50), "dy": rng.uniform(-50, 50)})
    if k < 0.58 and objects.get("Button"):
        return json.dumps({"do": "pointer", "object": rng.choice(objects["Button"]), "action": rng.choice(["down", "up", "click"])})
    if k < 0.70:
        t = rng.choice(list(FIELDS))
        if objects.get(t):
            req = {"do": "set", "object": rng.choice(objects[t]), "component": t, "field": rng.choice(FIELDS[t])}
            line = json.dumps(req)[:-1]
            value = rng.choice([str(rng.uniform(-10, 100)), rng.choice(HOSTILE_NUMBERS), "[1,2,3]", "null", "\"x\""])
            return line + ', "value": ' + value + "}"
    if k < 0.76:
        t = rng.choice(TYPES)
        if objects.get(t):
            return json.dumps({"do": "get", "object": rng.choice(objects[t]), "component": t,
                               "field": rng.choice(FIELDS.get(t, ["enabled", "nope"]))})
    if k < 0.80 and objects.get("CarEffects"):
        arg = rng.choice([[[rng.uniform(-2, 2), rng.uniform(0, 1.5), rng.uniform(-3, 3)], rng.uniform(0, 1)],
                          [rng.uniform(-2, 2), 0.5, rng.uniform(-3, 3), 1.0], "x", None])
        return json.dumps({"do": "call", "object": objects["CarEffects"][0], "component": "CarEffects",
                           "method": rng.choice(["OnMeshForce", "Repair"]), "arg": arg})
    if k < 0.84:
        return json.dumps({"do": "setprefs", "key": rng.choice(["Currency", "SelectedVehicle", "Level", "x"]),
                           "value": rng.randint(-5, 3000)})
    if k < 0.88:
        return json.dumps({"do": rng.choice(["time", "log", "find", "state"]), "since": 0, "type": rng.choice(TYPES),
                           "object": rng.choice(sum(objects.values(), []) or ["Nobody"])})
    # Hostile lines.
    h = rng.randint(0, 7)
    if h == 0:
        # Never blank: a blank line is skipped without a reply.
        return "#" + "".join(rng.choice('{}[]":,0123456789abcdef\\ ') for _ in range(rng.randint(0, 200)))
    if h == 1:
        return '{"do":"frames","n":' + rng.choice(HOSTILE_NUMBERS) + "}"
    if h == 2:
        return '{"do":"seconds","t":' + rng.choice(HOSTILE_NUMBERS) + "}"
    if h == 3:
        d = rng.choice([50, 500, 100000])
        return '{"do":"call","object":"@Controller","component":"Controller","method":"Move","arg":' + "[" * d + "]" * d + "}"
    if h == 4:
        return '{"do":"log","pad":"' + "x" * rng.choice([1000, 1 << 20, 2 << 20]) + '"}'
    if h == 5:
        return '{"do":"touch","id":' + rng.choice(HOSTILE_NUMBERS) + ',"phase":"began","x":1,"y":1}'
    if h == 6:
        return '{"do":"axis","name":"Vertical","value":' + rng.choice(HOSTILE_NUMBERS) + "}"
    return '{"do":"load","scene":"' + rng.choice(["Nowhere", "", "../x"]) + '"}'


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default="build-asan/app/skidline")
    ap.add_argument("--minutes", type=float, default=15)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--log", default=os.path.join(tempfile.gettempdir(), "skidline-soak.stderr"))
    ap.add_argument("--timeout", type=float, default=120, help="seconds a reply may take before it counts as a hang")
    a = ap.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    os.chdir(root)
    scenes = scene_names(root)
    rng = random.Random(a.seed)
    g = Game(a.binary, a.seed, a.log, a.timeout)
    end = time.time() + a.minutes * 60
    stats = {"requests": 0, "refused": 0, "loads": 0, "nan_poses": 0, "pose_checks": 0, "lost_replies": 0}
    per_scene = {s: 0 for s in scenes}
    rss = []
    last_sample = 0
    failure = None
    cycle = 0
    while time.time() < end and failure is None:
        scene = scenes[cycle % len(scenes)]
        cycle += 1
        r = g.ask(json.dumps({"do": "load", "scene": scene}))
        stats["requests"] += 1
        if r is None:
            failure = "no reply to loading %s" % scene
            break
        if not r.get("ok"):
            failure = "cannot load %s: %s" % (scene, r.get("error"))
            break
        stats["loads"] += 1
        objects = {}
        for t in TYPES:
            f = g.ask(json.dumps({"do": "find", "type": t}))
            stats["requests"] += 1
            if f and f.get("ok"):
                objects[t] = f["objects"]
        for _ in range(rng.randint(40, 160)):
            line = random_request(rng, objects)
            r = g.ask(line)
            stats["requests"] += 1
            per_scene[scene] += 1
            if r is None:
                failure = "no reply (the game %s) to: %s" % ("died" if g.p.poll() is not None else "hung", line[:300])
                break
            if not r.get("ok"):
                stats["refused"] += 1
            if '"do": "frames"' in line or '"do":"frames"' in line:
                # After frames: every object with a pose we know of must still be somewhere real.
                for path in (objects.get("Controller", []) + objects.get("RigidBody", []))[:6]:
                    s = g.ask(json.dumps({"do": "state", "object": path}))
                    stats["requests"] += 1
                    if s and s.get("ok"):
                        stats["pose_checks"] += 1
                        if not (finite(s["position"]) and finite(s["rotation"])):
                            stats["nan_poses"] += 1
                            print("soak: NaN pose of %s in %s after: %s" % (path, scene, line[:200]), flush=True)
            if r.get("scene") and r.get("ok") and '"load"' in line:
                break
            if time.time() - last_sample > 30:
                last_sample = time.time()
                rss.append((time.time(), g.rss_kb()))
            if time.time() >= end:
                break
    code = None
    if failure is None:
        g.ask('{"do":"quit"}')
        try:
            code = g.p.wait(timeout=300)
        except subprocess.TimeoutExpired:
            failure = "the game did not quit"
            g.p.kill()
    else:
        time.sleep(1)
        code = g.p.poll()
    g.err.close()
    err = open(a.log, encoding="utf-8", errors="replace").read()
    reports = len(re.findall(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:", err))
    minutes = a.minutes
    print("soak: %.1f minutes, seed %d, scenes %s" % (minutes, a.seed, ", ".join(scenes)))
    print("| figure | value |")
    print("|---|---|")
    print("| requests answered | %d (%d refused with ok:false) |" % (stats["requests"], stats["refused"]))
    print("| scene loads | %d (%s) |" % (stats["loads"], ", ".join("%s %d" % kv for kv in per_scene.items())))
    print("| crashes or lost replies | %s |" % ("0" if failure is None else "1: " + failure))
    print("| exit code | %s |" % code)
    print("| sanitizer reports | %d |" % reports)
    print("| NaN poses | %d of %d checks |" % (stats["nan_poses"], stats["pose_checks"]))
    if len(rss) >= 3:
        first = rss[len(rss) // 4][1]
        print("| memory (RSS) | %d MB after warm-up, %d MB at the end, %d MB at most |" % (first // 1024, rss[-1][1] // 1024, max(k for _, k in rss) // 1024))
    ok = failure is None and reports == 0 and stats["nan_poses"] == 0 and code == 0
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
