#!/usr/bin/env python3
"""Writes the ten level scenes (assets/scenes/levels/level01.json ... level10.json).

Each level is a route built section by section (`Course`: walled roads and bends, ramps onto decks and rooftops,
jumps over water, hammers, cone lines, traffic crossings, narrow bridges, a maze), plus the pieces every level
shares: the car templates and start point, the HUD and touch controls, the goal with its turning beacon, the hints
(arrows and a ghost line along the way), the hint panel with its buy and advert buttons, and the level-complete
panel. Every pool of water sends a car that sinks in it back to the checkpoint before it. Run it again after
changing a layout; the same input writes the same bytes.

Usage: make_levels.py [OUT_DIR]   (default: assets/scenes/levels)
"""
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "scenes", "levels")
CARS = [f"car{i}" for i in range(10)]
LEVELS = 10


def box(name, pos, size, material, tag=None, collider=True, rot=None):
    o = {"name": name, "position": list(pos), "scale": list(size)}
    if rot:
        o["rotation"] = list(rot)
    if tag:
        o["tag"] = tag
    comps = [{"type": "MeshFilter", "mesh": "box"}, {"type": "MeshRenderer", "material": material}]
    if collider:
        comps.append({"type": "BoxCollider"})
    o["components"] = comps
    return o


def water(name, x, z, sx, sz, spawns, top=0.0):
    """A water volume 8 m deep below `top`: a car that sinks through it comes back at the first spawn point."""
    return {
        "name": name, "tag": "Water", "position": [x, top, z],
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [sx, 8, sz], "center": [0, -4, 0]},
            {"type": "WaterCollision", "waterSplash": "splash", "ranPos": False, "spawnPoints": spawns},
        ],
        "children": [
            {"name": "Surface", "position": [0, -0.35, 0], "scale": [sx, 1, sz],
             "components": [{"type": "MeshFilter", "mesh": "plane"}, {"type": "MeshRenderer", "material": "water_surface"}]},
            {"name": "Bed", "position": [0, -9, 0], "scale": [sx, 1, sz],
             "components": [{"type": "MeshFilter", "mesh": "plane"}, {"type": "MeshRenderer", "material": "lake_bed"}]},
        ],
    }


def gantry(name, pos, yaw=0, speed=3, parent="World"):
    """Two hammers swinging in opposite phase under a beam across the road, facing along `yaw`."""
    base = f"{parent}/{name}"
    posts = [box("Post West", (-8, 4.75, 0), (0.6, 9.5, 0.6), "stunt_steel"),
             box("Post East", (8, 4.75, 0), (0.6, 9.5, 0.6), "stunt_steel"),
             box("Beam", (0, 9.6, 0), (16.6, 0.5, 0.6), "stunt_steel", collider=False)]
    return {
        "name": name, "position": list(pos), "rotation": [0, yaw, 0],
        "components": [{"type": "DeadlyHammers", "hammer_1": [f"{base}/Hammer West"], "hammer_2": [f"{base}/Hammer East"],
                        "speed": speed, "radius": 80}],
        "children": posts + [{"template": "hammer", "name": "Hammer West", "position": [-2.6, 8.7, 0]},
                             {"template": "hammer", "name": "Hammer East", "position": [2.6, 8.7, 0]}],
    }


def rect(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


FILL = rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (0, 0))


def label(name, text, size, color=(1, 1, 1, 1), r=None, bold=True, active=True):
    o = {"name": name, "components": [r or FILL, {"type": "Text", "text": text, "fontSize": size,
                                                  "alignment": "MiddleCenter", "bold": bold, "color": list(color)}]}
    if not active:
        o["active"] = False
    return o


def button(name, r, color, on_click, text, text_size=30, children=None, sprite="hud_button"):
    return {"name": name,
            "components": [r, {"type": "Image", "color": list(color), "sprite": sprite},
                           {"type": "Button", "onClick": on_click}],
            "children": children if children is not None else [label("Label", text, text_size)]}


def ghost_line(route):
    """A thin glowing strip from point to point, under the chevrons: the line to drive."""
    segs = []
    for k, ((x0, y0, z0), (x1, y1, z1)) in enumerate(zip(route, route[1:]), start=1):
        length = math.hypot(x1 - x0, z1 - z0)
        if length < 0.5:
            continue
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        pitch = -math.degrees(math.atan2(y1 - y0, length))
        segs.append({"name": f"Line {k:02d}",
                     "position": [round((x0 + x1) / 2, 2), round((y0 + y1) / 2 + 0.04, 2), round((z0 + z1) / 2, 2)],
                     "rotation": [round(pitch, 2), round(yaw, 2), 0],
                     "scale": [0.2, 0.02, round(math.hypot(length, y1 - y0), 2)],
                     "components": [{"type": "MeshFilter", "mesh": "box"}, {"type": "MeshRenderer", "material": "hint_arrow"}]})
    return {"name": "Ghost Line", "children": segs}


def arrows(name, route, spacing=12.0, active=False):
    """The ghost line, then flat chevrons every `spacing` metres along the route (points x, y, z: y is the surface
    there); the last chevron points into the goal."""
    kids = [ghost_line(route)]
    n = 0
    for (x0, y0, z0), (x1, y1, z1) in zip(route, route[1:]):
        length = math.hypot(x1 - x0, z1 - z0)
        if length < 0.5:
            continue
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        steps = max(1, int(length // spacing))
        for i in range(steps):
            t = (i + 0.5) / steps
            n += 1
            kids.append({"name": f"Arrow {n:02d}",
                         "position": [round(x0 + (x1 - x0) * t, 2), round(y0 + (y1 - y0) * t + 0.06, 2),
                                      round(z0 + (z1 - z0) * t, 2)],
                         "rotation": [0, round(yaw, 2), 0],
                         "children": [
                             {"name": "Left", "position": [-0.55, 0, 0], "rotation": [0, 35, 0], "scale": [0.35, 0.04, 1.8],
                              "components": [{"type": "MeshFilter", "mesh": "box"}, {"type": "MeshRenderer", "material": "hint_arrow"}]},
                             {"name": "Right", "position": [0.55, 0, 0], "rotation": [0, -35, 0], "scale": [0.35, 0.04, 1.8],
                              "components": [{"type": "MeshFilter", "mesh": "box"}, {"type": "MeshRenderer", "material": "hint_arrow"}]},
                         ]})
    o = {"name": name, "children": kids}
    if not active:
        o["active"] = False
    return o


def hint_objects(route, count):
    """Hint k shows the first k/count of the way; the last shows all of it."""
    out = []
    segs = len(route) - 1
    for k in range(1, count + 1):
        upto = max(1, round(segs * k / count))
        out.append(arrows(f"Hint {k}", route[: upto + 1]))
    return out


def goal(n, pos, size, hints, price, no_hint, reward, repeat):
    lm = {"type": "LevelManager",
          "LevelCompletePanel": "Level HUD/Level Complete",
          "Hints": [f"Hints/Hint {k}" for k in range(1, hints + 1)],
          "hintRect": ["Level HUD/Hint Panel/Window/Hint Card"],
          "hintButton": "Level HUD/Hint",
          "buyButton": "Level HUD/Hint Panel/Window/Buy",
          "hintprefs": f"Level{n}Hint",
          "rewardText": "Level HUD/Level Complete/Window/Reward",
          "levelCompletedPrefs": f"Level{n}Completed",
          "ScoreFx": "score_count"}
    if price != 500:
        lm["hintPrice"] = price
    if no_hint:
        lm["noHintForThisLevel"] = True
    if reward:
        lm["levelReward"], lm["levelCompletedReward"] = reward, repeat
    sx, sy, sz = size
    return {
        "name": "Goal", "position": list(pos),
        "components": [{"type": "BoxCollider", "isTrigger": True, "size": [sx, sy, sz], "center": [0, sy / 2, 0]}, lm],
        "children": [{
            "name": "Beacon",
            "children": [
                {"name": "Ring", "position": [0, 0.05, 0], "scale": [sx, 0.1, sz],
                 "components": [{"type": "MeshFilter", "mesh": "cylinder"}, {"type": "MeshRenderer", "material": "goal_beacon"}]},
                {"name": "Flag Pole", "position": [sx / 2 - 0.3, 2.5, 0], "scale": [0.2, 5, 0.2],
                 "components": [{"type": "MeshFilter", "mesh": "box"}, {"type": "MeshRenderer", "material": "stunt_steel"}]},
                {"name": "Flag", "position": [sx / 2 - 1.1, 4.4, 0], "scale": [1.4, 1, 0.08],
                 "components": [{"type": "MeshFilter", "mesh": "box"}, {"type": "MeshRenderer", "material": "goal_beacon"}]},
            ],
        }],
    }


def level_hud(n, hint_text, price):
    nxt = f"Level {n + 1}" if n < LEVELS else "Main Menu"
    mgr = [{"target": "Level HUD", "component": "GameManager"}]
    hint_panel = {
        "name": "Hint Panel",
        "scale": [1, 0, 0],
        "components": [rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 0), (640, 400))],
        "children": [{
            "name": "Window",
            "components": [FILL, {"type": "Image", "color": [0.08, 0.09, 0.12, 0.94], "sprite": "hud_button"}],
            "children": [
                label("Title", "HINT", 40, r=rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -20), (560, 56))),
                {"name": "Hint Card", "scale": [1, 0, 0],
                 "components": [rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -84), (580, 130)),
                                {"type": "Image", "color": [0.16, 0.5, 0.62, 0.95], "sprite": "hud_button"}],
                 "children": [label("Text", hint_text, 26, r=rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-30, -16)))]},
                label("Offer", "The arrows show the way. Read the tip?", 22, (0.85, 0.85, 0.9, 1),
                      r=rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 120), (580, 40)), bold=False),
                button("Buy", rect((0.5, 0), (0.5, 0), (0.5, 0), (-150, 28), (240, 72)), (0.2, 0.65, 0.3, 1),
                       [{"target": "Goal", "component": "LevelManager", "method": "UnlockHint"}], f"${price}"),
                button("Watch Ad", rect((0.5, 0), (0.5, 0), (0.5, 0), (130, 28), (240, 72)), (0.95, 0.55, 0.1, 1),
                       [{"target": "Goal", "component": "LevelManager", "method": "WatchHintAd"}], "WATCH AD", 26),
                button("Close", rect((1, 1), (1, 1), (1, 1), (-12, -12), (64, 64)), (0.6, 0.15, 0.15, 1),
                       [dict(mgr[0], method="CloseAnime", arg="Level HUD/Hint Panel")], "X", 30, sprite="hud_round"),
            ],
        }],
    }
    complete = {
        "name": "Level Complete", "active": False, "scale": [1, 0, 0],
        "components": [rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 0), (640, 400)),
                       {"type": "LevelUnlock"}],
        "children": [{
            "name": "Window",
            "components": [FILL, {"type": "Image", "color": [0.08, 0.09, 0.12, 0.94], "sprite": "hud_button"}],
            "children": [
                label("Title", f"LEVEL {n} COMPLETE", 44, r=rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -24), (600, 60))),
                label("Caption", "REWARD", 24, (0.85, 0.85, 0.9, 1), r=rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -100), (400, 34))),
                label("Reward", "0", 64, (1.0, 0.8, 0.15, 1), r=rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -140), (440, 80))),
                button("Retry", rect((0.5, 0), (0.5, 0), (0.5, 0), (-150, 32), (240, 76)), (0.3, 0.34, 0.45, 1),
                       [{"target": "Goal", "component": "LevelManager", "method": "RetryLevel", "arg": f"Level {n}"}], "RETRY"),
                button("Next", rect((0.5, 0), (0.5, 0), (0.5, 0), (150, 32), (240, 76)), (0.2, 0.65, 0.3, 1),
                       [{"target": "Goal", "component": "LevelManager", "method": "NextLevel", "arg": nxt}],
                       "NEXT" if n < LEVELS else "GARAGE"),
            ],
        }],
    }
    return {
        "name": "Level HUD",
        "components": [FILL, {"type": "Canvas", "sortOrder": 2}, {"type": "GameManager"}],
        "children": [
            label("Level Name", f"LEVEL {n}", 30, r=rect((0, 1), (0, 1), (0, 1), (24, -118), (220, 44))),
            hint_button(), hint_panel, complete,
        ],
    }


def hint_button():
    """The HUD's hint button, on the left under the level's name, clear of the drive HUD's buttons."""
    return {
        "name": "Hint",
        "components": [rect((0, 1), (0, 1), (0, 1), (24, -172), (120, 72)),
                       {"type": "Image", "color": [0.16, 0.5, 0.62, 0.9], "sprite": "hud_button"},
                       {"type": "Button", "onClick": [
                           {"target": "Goal", "component": "LevelManager", "method": "Hint"},
                           {"target": "Level HUD", "component": "GameManager", "method": "OpenAnime", "arg": "Level HUD/Hint Panel"}]}],
        "children": [label("Face", "HINT", 24), label("None", "NO MORE", 18, (0.8, 0.8, 0.8, 1), active=False)],
    }


SIN = {0: 0, 90: 1, 180: 0, 270: -1}
COS = {0: 1, 90: 0, 180: -1, 270: 0}
RAMP_RUN = 13.58  # the ramp's 14 m slab on its 14 degree slope, along the ground
RAMP_RISE = 3.39


def r2(v):
    return round(v, 2)


class Course:
    """A level's way, laid section by section from the start (the origin, heading north). Each section places its
    pieces in the way's own frame, r to the right and f ahead of where the last one ended, so it reads the same
    whichever way the road has turned. The route (x, y, z points with what the autopilot of
    scripts/record_level_drive.py needs to know: speed limits and traffic to wait for) is what the hints show."""

    def __init__(self, width=14, walled=True):
        self.x = self.z = self.y = 0.0
        self.h = 0
        self.w = width
        self.walled = walled
        self.world = []
        self.route = [((0.0, 0.0, 8.0), {})]
        self.pools = []       # water volumes cut out of the ground: (x0, z0, x1, z1, checkpoint)
        self.checkpoints = [("Start", 0.0, 0.05, 0.0, 0)]
        self.loops = []       # traffic loops: list of waypoint lists
        self.cars = []        # traffic cars placed on them
        self.k = 0

    # --- frame helpers
    def at(self, r, f):
        return (self.x + r * COS[self.h] + f * SIN[self.h], self.z - r * SIN[self.h] + f * COS[self.h])

    def name(self, what):
        self.k += 1
        return f"{what} {self.k:02d}"

    def rect(self, r0, f0, r1, f1):
        (x0, z0), (x1, z1) = self.at(r0, f0), self.at(r1, f1)
        return min(x0, x1), min(z0, z1), max(x0, x1), max(z0, z1)

    def block(self, what, r0, f0, r1, f1, bottom, top, material, tag=None, collider=True):
        x0, z0, x1, z1 = self.rect(r0, f0, r1, f1)
        self.world.append(box(self.name(what), (r2((x0 + x1) / 2), r2((bottom + top) / 2), r2((z0 + z1) / 2)),
                              (r2(x1 - x0), r2(top - bottom), r2(z1 - z0)), material, tag=tag, collider=collider))

    def surface(self, r0, f0, r1, f1, material=None):
        """Road from f0 to f1: paint on the ground, or a deck standing from below the water up to the way's height."""
        if self.y < 0.01:
            x0, z0, x1, z1 = self.rect(r0, f0, r1, f1)
            self.world.append({"name": self.name("Road"), "position": [r2((x0 + x1) / 2), 0.01, r2((z0 + z1) / 2)],
                               "scale": [r2(x1 - x0), 1, r2(z1 - z0)],
                               "components": [{"type": "MeshFilter", "mesh": "plane"},
                                              {"type": "MeshRenderer", "material": material or "tarmac"}]})
        else:
            self.block("Deck", r0, f0, r1, f1, -1.5, self.y, material or "stunt_track")

    def walls(self, f0, f1, left=True, right=True, gaps=(), h=None):
        """Barriers along both edges from f0 to f1, open over the (f0, f1) spans in gaps; waist high, so the way
        ahead shows over them."""
        h = h or 1.2
        spans, at = [], f0
        for g0, g1 in sorted(gaps):
            if g0 > at:
                spans.append((at, g0))
            at = max(at, g1)
        if f1 > at:
            spans.append((at, f1))
        e = self.w / 2
        for a, b in spans:
            if left:
                self.block("Wall", -e - 1, a, -e, b, self.y, self.y + h, "wall_barrier", tag="Metal")
            if right:
                self.block("Wall", e, a, e + 1, b, self.y, self.y + h, "wall_barrier", tag="Metal")

    def advance(self, d):
        self.x, self.z = self.at(0, d)

    def point(self, **info):
        self.route.append(((r2(self.x), r2(self.y), r2(self.z)), info))

    def point_at(self, r, f, **info):
        x, z = self.at(r, f)
        self.route.append(((r2(x), r2(self.y), r2(z)), info))

    def checkpoint(self, back=0.0):
        """A place to come back to, `back` metres behind here; the pools laid after it send cars there."""
        x, z = self.at(0, -back)
        self.checkpoints.append((f"CP {len(self.checkpoints):02d}", r2(x), r2(self.y + 0.05), r2(z), self.h))

    def pool(self, r0, f0, r1, f1):
        x0, z0, x1, z1 = self.rect(r0, f0, r1, f1)
        self.pools.append((x0, z0, x1, z1, self.checkpoints[-1][0]))

    # --- sections
    def width(self, w):
        self.w = w

    def straight(self, length, walls=None, gaps=(), **info):
        walls = self.walled if walls is None else walls
        self.surface(-self.w / 2, 0, self.w / 2, length)
        if walls:
            self.walls(0, length, gaps=gaps)
        self.advance(length)
        self.point(**info)

    def turn(self, side, walls=None, **info):
        """A square corner, walled on its outer sides; side is "L" or "R"."""
        walls = self.walled if walls is None else walls
        w, e = self.w, self.w / 2
        self.surface(-e, 0, e, w)
        if walls:
            hh = 1.2
            self.block("Wall", -e - 1, w, e + 1, w + 1, self.y, self.y + hh, "wall_barrier", tag="Metal")
            if side == "R":
                self.block("Wall", -e - 1, 0, -e, w, self.y, self.y + hh, "wall_barrier", tag="Metal")
            else:
                self.block("Wall", e, 0, e + 1, w, self.y, self.y + hh, "wall_barrier", tag="Metal")
        self.advance(e)
        self.point(**info)
        self.h = (self.h + (90 if side == "R" else -90)) % 360
        self.advance(e)

    def cheeks(self, low, high):
        """Solid sides to a rising ramp, a little higher than its top end, so a car that comes at it crooked is
        turned back onto it instead of sliding off its edge. Landing ramps have none: a car coming down crooked
        would land on them."""
        for r0, r1 in ((-4.6, -4.0), (4.0, 4.6)):
            self.block("Ramp Side", r0, 0, r1, RAMP_RUN, low - 0.05, high + 0.4, "ramp_concrete")

    def ramp_up(self, deck=0.0, **info):
        """The jump ramp, rising a storey; `deck` metres of deck follow its top (0: a gap to jump)."""
        self.cheeks(self.y, self.y + RAMP_RISE)
        x, z = self.at(0, RAMP_RUN / 2)
        self.world.append({"template": "jump_ramp", "name": self.name("Ramp"), "position": [r2(x), r2(self.y + 1.21), r2(z)],
                           "rotation": [-14, self.h, 0]})
        self.point_at(0, 0.5, **info)
        self.advance(RAMP_RUN)
        self.y += RAMP_RISE
        self.point()
        if deck:
            self.surface(-self.w / 2, -0.3, self.w / 2, deck)
            self.advance(deck)
            self.point()

    def ramp_down(self, **info):
        x, z = self.at(0, RAMP_RUN / 2)
        self.y -= RAMP_RISE
        self.world.append({"template": "jump_ramp", "name": self.name("Ramp"), "position": [r2(x), r2(self.y + 1.21), r2(z)],
                           "rotation": [14, self.h, 0]})
        self.advance(RAMP_RUN)
        self.point(**info)

    def water_jump(self, gap, run_in=0.0, v=60, **info):
        """Up a ramp, over `gap` metres of water and down the landing ramp, back at the same height. The route
        takes the ramp at `v` mph: fast enough for the longest gap, not so fast that a crooked car flies wide."""
        info["v"] = v
        self.checkpoint(back=run_in)
        length = 2 * RAMP_RUN + gap
        self.pool(-self.w / 2 - 10, 2, self.w / 2 + 10, length - 2)
        self.ramp_up(**info)
        self.route[-1][1]["air"] = True
        self.advance(gap)
        self.point(air=True)
        self.ramp_down(air=True)

    def gap(self, length, **info):
        """Open air between two decks, water below."""
        self.pool(-self.w / 2 - 10, 0, self.w / 2 + 10, length)
        self.route[-1][1]["air"] = True
        self.advance(length)
        self.point(air=True, **info)

    def drop(self, length, fall=RAMP_RISE, **info):
        """Off the edge of a deck, over `length` metres of water, onto a deck a storey lower."""
        self.gap(length, **info)
        self.y -= fall
        self.point(air=True)

    def hammers(self, length, at, speeds):
        """A walled straight with a gantry of swinging hammers at each distance in `at`."""
        self.surface(-self.w / 2, 0, self.w / 2, length)
        if self.walled:
            self.walls(0, length)
        for f, speed in zip(at, speeds):
            x, z = self.at(0, f)
            self.world.append(gantry(self.name("Gantry"), (r2(x), r2(self.y), r2(z)), self.h, speed))
            self.point_at(0, f - 10)
            self.point_at(0, f + 6)
        self.advance(length)
        self.point()

    def cones(self, count, spacing, offset=0.0, swing=3.2, limit=30):
        """A line of cones down the middle (moved `offset` to the right): the way weaves either side of them."""
        length = (count + 1) * spacing
        self.surface(-self.w / 2, 0, self.w / 2, length)
        if self.walled:
            self.walls(0, length)
        for i in range(1, count + 1):
            f = i * spacing
            x, z = self.at(offset, f)
            self.world.append(cone(self.name("Cone"), x, self.y, z))
            side = swing if i % 2 else -swing
            info = {"v": limit} if limit else {}
            self.point_at(offset + side, f, **info)
        self.advance(length)
        self.point()

    def crossing(self, span, gap=24, cars=3, speed=70, lane=8, phase=0.0):
        """Traffic on a closed loop that crosses the way twice, `gap` metres apart: it runs to the right over the
        first lane and back to the left over the second. The route waits before each lane."""
        f1 = 5 + lane / 2
        f2 = f1 + gap
        length = f2 + lane / 2 + 5
        self.surface(-self.w / 2, 0, self.w / 2, length)
        if self.walled:
            self.walls(0, length, gaps=[(f1 - lane / 2 - 0.5, f1 + lane / 2 + 0.5), (f2 - lane / 2 - 0.5, f2 + lane / 2 + 0.5)])
        e = self.w / 2 + 1
        for f in (f1, f2):
            for r0, r1 in ((-span - lane / 2, -e), (e, span + lane / 2)):
                self.surface(r0, f - lane / 2, r1, f + lane / 2, "tarmac")
        for r in (-span, span):
            self.surface(r - lane / 2, f1 + lane / 2, r + lane / 2, f2 - lane / 2, "tarmac")
        # The loop, with corners of 7 m radius as in the city.
        R, c = 7.0, 7.0 * (1 - math.sqrt(0.5))
        pts = []

        def side(a, b):
            n = max(1, int(math.ceil(math.dist(a, b) / 20)))
            for i in range(n):
                t = i / n
                pts.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))

        side((-span + R, f1), (span - R, f1))
        pts += [(span - c, f1 + c)]
        side((span, f1 + R), (span, f2 - R))
        pts += [(span - c, f2 - c)]
        side((span - R, f2), (-span + R, f2))
        pts += [(-span + c, f2 - c)]
        side((-span, f2 - R), (-span, f1 + R))
        pts += [(-span + c, f1 + c)]
        world = [self.at(r, f) for r, f in pts]
        loop = len(self.loops)
        self.loops.append([(r2(x), r2(z)) for x, z in world])
        for k in range(cars):
            i = int(round((k / cars + phase) * len(world))) % len(world)
            j = (i + 1) % len(world)
            (x, z), (nx, nz) = world[i], world[j]
            self.cars.append((loop, i, j, r2(x), r2(z), r2(math.degrees(math.atan2(nx - x, nz - z))), speed))
        hold = lambda f, d: {"hold": {"at": [r2(v) for v in self.at(0, f)], "dir": [d * SIN[(self.h + 90) % 360], d * COS[(self.h + 90) % 360]],
                                      "lane": lane}}
        self.point_at(0, f1 - lane / 2 - 4, **hold(f1, 1))
        self.point_at(0, f2 - lane / 2 - 4, **hold(f2, -1))
        self.advance(length)
        self.point()

    def maze(self, rows, spacing=18, half=30):
        """A walled square of rows, each open at one end, the ends alternating: back and forth to the far side."""
        length = (rows + 1) * spacing
        self.surface(-half, 0, half, length)
        hh = 2.4
        y = self.y
        self.block("Wall", -half - 1, 0, -self.w / 2, 1, y, y + hh, "wall_barrier", tag="Metal")
        self.block("Wall", self.w / 2, 0, half + 1, 1, y, y + hh, "wall_barrier", tag="Metal")
        self.block("Wall", -half - 1, length - 1, -self.w / 2, length, y, y + hh, "wall_barrier", tag="Metal")
        self.block("Wall", self.w / 2, length - 1, half + 1, length, y, y + hh, "wall_barrier", tag="Metal")
        self.block("Wall", -half - 1, 0, -half, length, y, y + hh, "wall_barrier", tag="Metal")
        self.block("Wall", half, 0, half + 1, length, y, y + hh, "wall_barrier", tag="Metal")
        open_right = True
        for i in range(1, rows + 1):
            f = i * spacing
            if open_right:
                self.block("Wall", -half, f - 0.5, half - 13, f + 0.5, y, y + hh, "wall_barrier", tag="Metal")
                gap_r = half - 6.5
            else:
                self.block("Wall", -half + 13, f - 0.5, half, f + 0.5, y, y + hh, "wall_barrier", tag="Metal")
                gap_r = -half + 6.5
            self.point_at(gap_r, f - spacing / 2 + 2, v=30)
            self.point_at(gap_r, f + spacing / 2 - 2, v=30)
            open_right = not open_right
        self.point_at(0, length - spacing / 2, v=30)
        self.advance(length)
        self.point()


def cone(name, x, y, z):
    return {"name": name, "position": [r2(x), r2(y), r2(z)], "tag": "Metal",
            "components": [{"type": "BoxCollider", "size": [0.6, 1.0, 0.6], "center": [0, 0.5, 0]}],
            "children": [
                {"name": "Body", "position": [0, 0.45, 0], "scale": [0.55, 0.9, 0.55],
                 "components": [{"type": "MeshFilter", "mesh": "cylinder"}, {"type": "MeshRenderer", "material": "wall_barrier"}]},
                {"name": "Band", "position": [0, 0.6, 0], "scale": [0.6, 0.15, 0.6],
                 "components": [{"type": "MeshFilter", "mesh": "cylinder"}, {"type": "MeshRenderer", "material": "drift_paint"}]}]}


def ground_with_pools(course, margin=120):
    """The grass, cut round every pool: strips between the pools' edges, so water lies where the ground is not."""
    pts = [p for p, _ in course.route]
    xs = [p[0] for p in pts] + [x for x0, z0, x1, z1, _ in course.pools for x in (x0, x1)]
    zs = [p[2] for p in pts] + [z for x0, z0, x1, z1, _ in course.pools for z in (z0, z1)]
    X0, X1 = math.floor(min(xs) - margin), math.ceil(max(xs) + margin)
    Z0, Z1 = math.floor(min(zs) - margin), math.ceil(max(zs) + margin)
    cuts_x = sorted({X0, X1} | {v for p in course.pools for v in (p[0], p[2])})
    cuts_z = sorted({Z0, Z1} | {v for p in course.pools for v in (p[1], p[3])})
    inside = lambda x, z: any(p[0] <= x <= p[2] and p[1] <= z <= p[3] for p in course.pools)
    out = []
    for za, zb in zip(cuts_z, cuts_z[1:]):
        row_start = None
        cells = list(zip(cuts_x, cuts_x[1:]))
        for i, (xa, xb) in enumerate(cells + [(None, None)]):
            solid = xa is not None and not inside((xa + xb) / 2, (za + zb) / 2)
            if solid and row_start is None:
                row_start = xa
            if not solid and row_start is not None:
                end = cells[i - 1][1]
                out.append({"name": f"Ground {len(out) + 1:02d}",
                            "position": [r2((row_start + end) / 2), -0.5, r2((za + zb) / 2)],
                            "scale": [r2(end - row_start), 1, r2(zb - za)],
                            "components": [{"type": "MeshFilter", "mesh": "box"}, {"type": "MeshRenderer", "material": "drift_grass"},
                                           {"type": "BoxCollider"}]})
                row_start = None
    return out


def traffic_objects(course):
    """The loops (Traffic Paths/Loop k/W i, drawn by the G key) and the cars on them, repainted at each start."""
    paths = {"name": "Traffic Paths", "children": [
        {"name": f"Loop {k}", "components": [{"type": "GizmoPAth", "gizmoColor": [1, 0.85, 0.2, 1]}],
         "children": [{"name": f"W{i}", "position": [x, 0.0, z]} for i, (x, z) in enumerate(loop)]}
        for k, loop in enumerate(course.loops)]}
    cars = []
    for n, (loop, i, j, x, z, yaw, speed) in enumerate(course.cars):
        way = [f"/Traffic Paths/Loop {loop}/W{w}" for w in range(len(course.loops[loop]))]
        cars.append({"template": "traffic_car", "name": f"Traffic Car {n}", "position": [x, 0.05, z], "rotation": [0, yaw, 0],
                     "set": {".": {"AIController": {"wayPoints": way, "CurrentwaypointIndex": j, "Maxspeed": speed}},
                             "Body Meshes/Body": {"MeshRenderer": {"material": f"traffic_paint_{n % 4}"}}}})
    return [paths, {"name": "Traffic", "components": [{"type": "RandomColor", "aiMat": [f"traffic_paint_{i}" for i in range(4)]}],
                    "children": cars}]


def scene(n, title, about, course, hint_text, hints=3, price=500, no_hint=False, reward=None, repeat=None,
          goal_size=(10, 4, 8)):
    objs = ground_with_pools(course)
    objs.append({"name": "World", "children": course.world})
    objs.append({"name": "Water", "children": [
        water(f"Pool {i + 1:02d}", r2((x0 + x1) / 2), r2((z0 + z1) / 2), r2(x1 - x0), r2(z1 - z0), [f"Start Points/{cp}"],
              top=-0.4)
        for i, (x0, z0, x1, z1, cp) in enumerate(course.pools)]})
    if course.loops:
        objs += traffic_objects(course)
    objs.append({"name": "Sun", "position": [0, 60, 0], "rotation": [45, 40, 0],
                 "components": [{"type": "Light", "color": [1, 0.95, 0.86, 1], "intensity": 1.1, "shadows": True}]})
    objs.append({"name": "Sky", "components": [{"type": "RenderSettings", "ambientLight": [0.45, 0.47, 0.55, 1], "fog": True,
                                               "fogColor": [0.74, 0.8, 0.86, 1], "fogDensity": 0.004,
                                               "skyColor": [0.3, 0.52, 0.86, 1]}]})
    objs.append({"name": "Start Points", "children": [{"name": name, "position": [x, y, z], "rotation": [0, yaw, 0]}
                                                      for name, x, y, z, yaw in course.checkpoints]})
    objs.append({"name": "Game Control", "components": [
        {"type": "GameControl", "Car": CARS, "vehicleStartPosition": ["Start Points/Start"], "ranPos": False}]})
    route = [p for p, _ in course.route]
    objs.append({"name": "Hints", "children": hint_objects(route, hints)})
    gx, gy, gz = route[-1]
    sx, sy, sz = goal_size
    if course.h in (90, 270):
        sx, sz = sz, sx
    objs.append(goal(n, (gx, gy, gz), (sx, sy, sz), hints, price, no_hint, reward, repeat))
    objs.append({"template": "touch_controls", "name": "VehicleCanvas"})
    objs.append({"template": "hud_drive", "name": "HUD",
                 "set": {"Pause Canvas": {"PauseMenu": {"VehicleCanvas": "/VehicleCanvas"}}}})
    objs.append(level_hud(n, hint_text, price))
    head = f"// Level {n}: {title}. {about}\n// Written by scripts/make_levels.py; change the layout there.\n"
    return head + json.dumps({"objects": objs}, indent=1) + "\n"


def finish(c, length=30):
    """The last stretch, straight into the flag."""
    c.straight(length)


def level1():
    c = Course(14)
    c.straight(180)
    c.turn("R")
    c.straight(90)
    c.turn("L")
    c.straight(160)
    c.turn("L")
    c.straight(70)
    c.turn("R")
    c.straight(120)
    c.turn("R")
    finish(c, 40)
    return c


def level2():
    c = Course(10)
    c.straight(90)
    c.ramp_up(deck=60)
    c.turn("R")
    c.straight(50)
    c.ramp_down()
    c.straight(70)
    c.turn("L")
    c.straight(60)
    c.checkpoint(back=30)
    c.ramp_up(deck=30)
    c.ramp_up(deck=0, v=50)
    c.gap(6)
    c.straight(40)
    c.turn("L")
    c.straight(50)
    c.ramp_down()
    c.ramp_down()
    c.straight(60)
    c.turn("R")
    finish(c, 40)
    return c


def level3():
    c = Course(14)
    c.straight(60)
    c.cones(6, 16)
    c.turn("R")
    c.straight(40)
    c.turn("L")
    c.cones(7, 15)
    c.turn("L")
    c.straight(30)
    c.turn("R")
    c.straight(30)
    c.turn("R")
    c.cones(8, 14)
    c.turn("L")
    c.straight(40)
    c.turn("L")
    finish(c, 40)
    return c


def level4():
    c = Course(14)
    c.straight(40)
    c.hammers(120, (30, 70, 105), (3, 3.5, 3))
    c.turn("R")
    c.straight(40)
    c.turn("L")
    c.hammers(150, (30, 65, 95, 130), (3.5, 3, 4, 3.5))
    c.turn("L")
    c.straight(40)
    c.turn("R")
    c.hammers(110, (30, 60, 90), (4, 4.5, 4))
    c.turn("R")
    c.straight(30)
    c.turn("L")
    c.width(10)
    c.hammers(120, (25, 55, 80, 105), (4.5, 4, 5, 4.5))
    c.width(14)
    finish(c, 30)
    return c


def level5():
    c = Course(10)
    c.straight(100)
    c.water_jump(16, run_in=60)
    c.straight(50)
    c.turn("R")
    c.straight(110)
    c.water_jump(20, run_in=90)
    c.straight(40)
    c.turn("L")
    c.straight(60)
    c.turn("L")
    c.straight(100)
    c.water_jump(22, run_in=80)
    c.straight(40)
    c.turn("R")
    finish(c, 40)
    return c


def level6():
    c = Course(14)
    c.straight(60)
    c.crossing(45, cars=4, speed=70)
    c.straight(40)
    c.turn("R")
    c.straight(40)
    c.crossing(50, cars=5, speed=80, phase=0.3)
    c.straight(40)
    c.turn("L")
    c.straight(40)
    c.crossing(40, cars=4, speed=90, phase=0.6)
    c.straight(30)
    c.turn("L")
    c.straight(30)
    c.crossing(45, gap=28, cars=6, speed=80, phase=0.15)
    finish(c, 40)
    return c


def level7():
    c = Course(14)
    c.straight(50)
    c.maze(5)
    c.straight(40)
    c.turn("L")
    c.straight(40)
    c.turn("R")
    c.maze(6, spacing=17)
    finish(c, 40)
    return c


def level8():
    c = Course(10)
    c.straight(80)
    c.checkpoint()
    c.walled = False
    c.ramp_up()
    c.width(6)
    bridge(c, 80, v=45)
    c.width(10)
    c.straight(20, v=30)
    c.turn("L")
    c.width(5)
    bridge(c, 70, v=40)
    c.width(10)
    c.straight(14)
    c.turn("R")
    c.width(4.5)
    bridge(c, 60, v=35)
    c.width(10)
    c.straight(12, v=30)
    c.turn("R")
    c.width(8)
    c.checkpoint(back=4)
    c.pool(-16, 0, 16, 80)
    c.straight(40)
    c.drop(5, fall=1.7)
    c.width(10)
    c.straight(16, v=30)
    c.turn("L")
    c.width(4)
    bridge(c, 70, v=30)
    c.width(10)
    c.straight(10, v=25)
    c.turn("L")
    c.width(4)
    bridge(c, 40, v=30)
    c.width(12)
    c.surface(-6, 0, 6, 14)
    c.pool(-16, -2, 16, 24)
    c.advance(7)
    c.point(v=20)
    return c


def bridge(c, length, v):
    """A deck over water, no barriers: the pool under it is as long as the deck and wide either side."""
    c.checkpoint(back=1)
    c.pool(-c.w / 2 - 12, 0, c.w / 2 + 12, length)
    c.straight(length, v=v)


def level9():
    c = Course(10)
    c.straight(90)
    c.walled = False
    c.checkpoint(back=60)
    flood = lambda f0, f1: c.pool(-c.w / 2 - 14, f0, c.w / 2 + 14, f1)
    flood(2, 120)
    c.ramp_up(deck=40)
    c.ramp_up(deck=0)
    c.gap(8)
    c.straight(50)
    c.checkpoint(back=20)
    flood(0, 36)
    c.turn("R")
    flood(0, 100)
    c.straight(30)
    c.ramp_up(deck=0)
    c.gap(10)
    c.straight(40)
    c.checkpoint(back=10)
    flood(0, 14)
    c.turn("L")
    flood(-10, 90)
    c.straight(40)
    c.drop(7)
    c.straight(40)
    c.checkpoint(back=10)
    flood(0, 14)
    c.turn("L")
    flood(-10, 110)
    c.straight(30)
    c.ramp_up(deck=0)
    c.gap(9)
    c.straight(30)
    c.drop(6)
    c.straight(25, v=45)
    c.checkpoint(back=10)
    flood(0, 14)
    c.turn("R")
    flood(-10, 120)
    c.straight(30)
    c.ramp_up(deck=0)
    c.gap(8)
    c.straight(30)
    c.ramp_up(deck=0)
    c.gap(8)
    c.straight(30, v=45)
    c.checkpoint(back=10)
    flood(0, 14)
    c.turn("R")
    flood(-10, 100)
    c.straight(40)
    c.drop(6)
    c.straight(30)
    c.drop(6)
    c.straight(20, v=45)
    c.checkpoint(back=10)
    flood(0, 14)
    c.turn("L")
    c.width(8)
    flood(-10, 90)
    c.straight(30, v=45)
    c.drop(5, v=40)
    c.width(12)
    c.surface(-6, 0, 6, 16)
    flood(0, 30)
    c.advance(8)
    c.point(v=25)
    return c


def level10():
    c = Course(14)
    c.straight(50)
    c.hammers(90, (30, 65), (4, 4.5))
    c.turn("R")
    c.crossing(45, cars=4, speed=90, phase=0.4)
    c.straight(30)
    c.turn("L")
    c.width(10)
    c.straight(90)
    c.water_jump(17, run_in=80)
    c.width(14)
    c.straight(30)
    c.cones(6, 15, limit=28)
    c.turn("L")
    c.straight(40)
    c.crossing(40, gap=26, cars=4, speed=90, phase=0.7)
    c.straight(20)
    c.turn("R")
    c.width(10)
    c.straight(60)
    c.checkpoint()
    c.walled = False
    c.ramp_up()
    c.width(5)
    bridge(c, 60, v=40)
    c.width(12)
    c.surface(-6, 0, 6, 14)
    c.pool(-16, -2, 16, 24)
    c.advance(7)
    c.point(v=20)
    return c


def levels():
    return [
        dict(title="Long Road", about="A walled road of long straights and square bends: learn the throttle and the brake.",
             course=level1(), hints=2, hint_text="Lift and brake before each bend, then power out of it."),
        dict(title="Up and Over", about="Ramps up onto decks without barriers, a gap to jump and the ramps back down.",
             course=level2(), hint_text="Line up straight before every ramp and keep off the deck edges."),
        dict(title="Cone Lines", about="Three lines of cones between walled bends: weave either side of each cone.",
             course=level3(), hint_text="Swing wide of each cone and flick back: the handbrake helps."),
        dict(title="Hammer Alley", about="Fourteen gantries of swinging hammers on four walled straights; time the runs.",
             course=level4(), hint_text="Wait for a hammer to swing away, then go flat out under it."),
        dict(title="Splash Gap", about="Three jumps over water, each longer than the last; sink and you come back before it.",
             course=level5(), hint_text="Take every jump straight and at full throttle: you need the speed."),
        dict(title="Rush Hour", about="A dash through eight lanes of looping traffic; wait for a gap before each lane.",
             course=level6(), hint_text="Stop short of each lane, let the car pass, then go."),
        dict(title="The Maze", about="Two walled mazes of rows open at alternating ends.",
             course=level7(), hint_text="Each row is open at one end: turn tight round its end and back."),
        dict(title="Fine Stop", about="Three ever narrower bridges over water, then a small platform to stop on.",
             course=level8(), hint_text="Slow on the narrow bridges and stop on the platform."),
        dict(title="Rooftops", about="Up by ramps and over the gaps from roof to roof; the street below is flooded.",
             course=level9(), hint_text="Keep your speed for every gap, and line up before each ramp."),
        dict(title="Gauntlet", about="Hammers, traffic, a water jump, cones and a narrow bridge to a small platform.",
             course=level10(), price=750,
             hint_text="Time the hammers and the traffic, jump flat out, then slow for the bridge."),
    ]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else ROOT
    os.makedirs(out, exist_ok=True)
    for n, layout in enumerate(levels(), start=1):
        with open(os.path.join(out, f"level{n:02d}.json"), "w") as f:
            f.write(scene(n, **layout))


if __name__ == "__main__":
    main()
