#!/usr/bin/env python3
"""Writes the ten level scenes (assets/scenes/levels/level01.json ... level10.json).

Each level is a short layout (a few boxes, ramps, walls, hammers and water) described below, plus the pieces every
level shares: the car templates and start point, the HUD and touch controls, the goal with its turning beacon, the
hint arrows, the hint panel with its buy and advert buttons, and the level-complete panel. Run it again after changing
a layout; the same input writes the same bytes.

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


def wall(name, x0, z0, x1, z1, h=2.4, material="wall_barrier"):
    """A 1 m thick barrier from (x0, z0) to (x1, z1) along one axis."""
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    sx = abs(x1 - x0) + 1 if x0 != x1 else 1
    sz = abs(z1 - z0) + 1 if z0 != z1 else 1
    return box(name, (cx, h / 2, cz), (sx, h, sz), material, tag="Metal")


def road(name, x0, z0, x1, z1, width=14, y=0.01):
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    sx = abs(x1 - x0) + width if x0 != x1 else width
    sz = abs(z1 - z0) + width if z0 != z1 else width
    return {"name": name, "position": [cx, y, cz], "scale": [sx, 1, sz],
            "components": [{"type": "MeshFilter", "mesh": "plane"}, {"type": "MeshRenderer", "material": "tarmac"}]}


def ramp(name, x, z, yaw=0, up=True):
    """The jump ramp template, rising 3.39 m over its 14 m toward yaw (falling when not up)."""
    return {"template": "jump_ramp", "name": name, "position": [x, 1.21, z], "rotation": [-14 if up else 14, yaw, 0]}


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


def gantry(name, z, speed=3, x=0.0):
    """Two hammers swinging in opposite phase under a beam across the road; x moves one over the middle."""
    base = f"World/{name}"
    posts = [box("Post West", (-8, 4.75, 0), (0.6, 9.5, 0.6), "stunt_steel"),
             box("Post East", (8, 4.75, 0), (0.6, 9.5, 0.6), "stunt_steel"),
             box("Beam", (0, 9.6, 0), (16.6, 0.5, 0.6), "stunt_steel", collider=False)]
    return {
        "name": name, "position": [x, 0, z],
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


def arrows(name, route, spacing=6.0, active=False):
    """Flat chevrons every `spacing` metres along the route (points x, y, z: y is the surface there)."""
    kids = []
    n = 0
    for (x0, y0, z0), (x1, y1, z1) in zip(route, route[1:]):
        length = math.hypot(x1 - x0, z1 - z0)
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


def scene(n, title, about, world, start, goal_pos, goal_size, route, hint_text, hints=3, price=500, no_hint=False,
          reward=None, repeat=None, ground=True):
    objs = []
    if not ground:
        # No floor: everything stands over a sea, so a car that falls off anywhere comes back at the start.
        objs.append(water("Sea", 0, 100, 500, 500, ["Start Points/Start"], top=-1.2))
    if ground:
        objs.append({"name": "Ground", "position": [0, -0.5, 0], "scale": [600, 1, 600],
                     "components": [{"type": "MeshFilter", "mesh": "box"}, {"type": "MeshRenderer", "material": "drift_grass"},
                                    {"type": "BoxCollider"}]})
    objs.append({"name": "World", "children": world})
    objs.append({"name": "Sun", "position": [0, 60, 0], "rotation": [45, 40, 0],
                 "components": [{"type": "Light", "color": [1, 0.95, 0.86, 1], "intensity": 1.1, "shadows": True}]})
    objs.append({"name": "Sky", "components": [{"type": "RenderSettings", "ambientLight": [0.45, 0.47, 0.55, 1], "fog": True,
                                               "fogColor": [0.74, 0.8, 0.86, 1], "fogDensity": 0.004,
                                               "skyColor": [0.3, 0.52, 0.86, 1]}]})
    sx, sy, sz, yaw = start
    objs.append({"name": "Start Points", "children": [{"name": "Start", "position": [sx, sy, sz], "rotation": [0, yaw, 0]}]})
    objs.append({"name": "Game Control", "components": [
        {"type": "GameControl", "Car": CARS, "vehicleStartPosition": ["Start Points/Start"], "ranPos": False}]})
    objs.append({"name": "Hints", "children": hint_objects(route, hints)})
    objs.append(goal(n, goal_pos, goal_size, hints, price, no_hint, reward, repeat))
    objs.append({"template": "touch_controls", "name": "VehicleCanvas"})
    objs.append({"template": "hud_drive", "name": "HUD",
                 "set": {"Pause Canvas": {"PauseMenu": {"VehicleCanvas": "/VehicleCanvas"}}}})
    objs.append(level_hud(n, hint_text, price))
    head = f"// Level {n}: {title}. {about}\n// Written by scripts/make_levels.py; change the layout there.\n"
    return head + json.dumps({"objects": objs}, indent=1) + "\n"


def levels():
    L = []
    # 1. A straight run between barriers: learn the throttle.
    L.append(dict(title="First Run", about="A straight walled road to the flag.",
                  world=[road("Road", 0, 0, 0, 130), wall("West", -8, -8, -8, 140), wall("East", 8, -8, 8, 140),
                         wall("End", -8, 141, 8, 141)],
                  start=(0, 0.05, 0, 0), goal_pos=(0, 0, 122), goal_size=(10, 4, 8),
                  route=[(0, 0, 8), (0, 0, 60), (0, 0, 118)], hint_text="Hold the throttle and keep straight.", hints=2))
    # 2. Up a ramp onto a plateau.
    L.append(dict(title="Up and Over", about="A ramp up onto a raised plateau; the flag waits at its far end.",
                  world=[road("Road", 0, 0, 0, 40), ramp("Ramp", 0, 50), box("Plateau", (0, 1.695, 83), (14, 3.39, 40), "stunt_track"),
                         wall("West", -9, -8, -9, 104), wall("East", 9, -8, 9, 104),
                         box("Plateau End", (0, 4.59, 103.5), (18, 2.4, 1), "wall_barrier", tag="Metal")],
                  start=(0, 0.05, 0, 0), goal_pos=(0, 3.39, 94), goal_size=(10, 4, 8),
                  route=[(0, 0, 8), (0, 0, 42), (0, 3.4, 58), (0, 3.4, 90)], hint_text="Straight up the ramp, not too slow."))
    # 3. A walled bend to the right.
    L.append(dict(title="The Bend", about="A walled road north, then a right turn east to the flag.",
                  world=[road("North Road", 0, 0, 0, 80), road("East Road", 0, 80, 90, 80),
                         wall("West", -8, -8, -8, 88), wall("North", -8, 88, 98, 88), wall("East Inner", 8, -8, 8, 72),
                         wall("South Inner", 8, 72, 98, 72), wall("End", 98, 72, 98, 88)],
                  start=(0, 0.05, 0, 0), goal_pos=(86, 0, 80), goal_size=(8, 4, 10),
                  route=[(0, 0, 8), (0, 0, 70), (8, 0, 80), (82, 0, 80)], hint_text="Brake before the end wall, then turn right."))
    # 4. Hammers swinging across the road.
    L.append(dict(title="Hammer Alley", about="Three gantries of swinging hammers over the road; time the runs.",
                  world=[road("Road", 0, 0, 0, 150), wall("West", -9, -8, -9, 160), wall("East", 9, -8, 9, 160),
                         wall("End", -9, 161, 9, 161), gantry("Gantry 1", 40, 3, 2.6), gantry("Gantry 2", 75, 3.5, -2.6), gantry("Gantry 3", 110, 4, 2.6)],
                  start=(0, 0.05, 0, 0), goal_pos=(0, 0, 142), goal_size=(10, 4, 8),
                  route=[(0, 0, 8), (0, 0, 40), (0, 0, 75), (0, 0, 110), (0, 0, 138)],
                  hint_text="Go as a hammer swings away; the edges are safest."))
    # 5. A jump over water.
    L.append(dict(title="Splash Gap", about="A take-off ramp, a pool of water and a landing ramp; fall in and start again.",
                  world=[road("Road", 0, 0, 0, 52), box("Near Bank", (0, -0.5, 22), (40, 1, 76), "drift_grass"),
                         ramp("Take-off", 0, 64), water("Pool", 0, 82, 40, 36, ["Start Points/Start"]),
                         ramp("Landing", 0, 100, up=False), box("Far Bank", (0, -0.5, 140), (40, 1, 80), "drift_grass"),
                         road("Far Road", 0, 107, 0, 150)],
                  start=(0, 0.05, 0, 0), goal_pos=(0, 0, 136), goal_size=(10, 4, 8),
                  route=[(0, 0, 8), (0, 0, 56), (0, 3.4, 71), (0, 3.4, 93), (0, 0, 108), (0, 0, 132)],
                  hint_text="Full throttle from the start: you need the speed to clear the water.", ground=False))
    # 6. A zigzag drift line between barriers.
    L.append(dict(title="Zigzag", about="A narrow road that turns left, right and left again between cones of barrier.",
                  world=[road("Leg 1", 0, 0, 0, 50, 12), road("Leg 2", 0, 50, -50, 50, 12), road("Leg 3", -50, 50, -50, 110, 12),
                         road("Leg 4", -50, 110, 10, 110, 12),
                         wall("A1", 7, -8, 7, 44), wall("A2", -7, -8, -7, 44 - 0),
                         wall("B1", 7, 44, 7, 57), wall("B2", -44, 57, 7, 57), wall("B3", -7, 43, -57, 43),
                         wall("C1", -57, 43, -57, 117), wall("C2", -43, 57, -43, 103),
                         wall("D1", -57, 117, 17, 117), wall("D2", -43, 103, 17, 103), wall("D3", 17, 103, 17, 117)],
                  start=(0, 0.05, 0, 0), goal_pos=(6, 0, 110), goal_size=(8, 4, 10),
                  route=[(0, 0, 8), (0, 0, 44), (-6, 0, 50), (-44, 0, 50), (-50, 0, 56), (-50, 0, 104), (-44, 0, 110), (4, 0, 110)],
                  hint_text="Left, right, right: brake into each corner."))
    # 7. A maze of walls.
    L.append(dict(title="The Maze", about="A walled maze; one way through to the flag in the far corner.",
                  world=[road("Floor", 0, 40, 0, 40, 100)] + [
                      wall("Outer South", -50, -10, 50, -10), wall("Outer North", -50, 90, 50, 90),
                      wall("Outer West", -50, -10, -50, 90), wall("Outer East", 50, -10, 50, 90),
                      wall("Row 1", -50, 15, 30, 15), wall("Row 2", -30, 40, 50, 40), wall("Row 3", -50, 65, 30, 65),
                      wall("Post 1", 0, 15, 0, 28), wall("Post 2", 10, 40, 10, 52)],
                  start=(-40, 0.05, 0, 90), goal_pos=(-40, 0, 78), goal_size=(10, 4, 10),
                  route=[(-40, 0, 2), (40, 0, 2), (40, 0, 34), (-40, 0, 34), (-40, 0, 58), (40, 0, 58), (40, 0, 78), (-36, 0, 78)],
                  hint_text="Follow the open end of each row: right, left, right, left."))
    # 8. A narrow bridge with a small platform at its end, water all round.
    L.append(dict(title="Fine Stop", about="A ramp onto a narrow bridge over water, ending in a small platform.",
                  world=[box("Start Pad", (0, -0.5, 10), (20, 1, 40), "drift_grass"), road("Pad Road", 0, 0, 0, 26, 8),
                         ramp("Ramp", 0, 37), box("Bridge", (0, 1.695, 70), (6, 3.39, 52), "stunt_track"),
                         box("Platform", (0, 1.695, 102), (12, 3.39, 12), "stunt_track")],
                  start=(0, 0.05, 0, 0), goal_pos=(0, 3.39, 103), goal_size=(8, 4, 8),
                  route=[(0, 0, 8), (0, 0, 29), (0, 3.4, 45), (0, 3.4, 96), (0, 3.4, 102)],
                  hint_text="Keep to the middle of the bridge and brake on the platform.", ground=False))
    # 9. Rooftops: up a ramp, across three roofs with gaps.
    L.append(dict(title="Rooftops", about="Up a ramp to the first roof and over two gaps to the third, where the flag stands short of the edge; the street is flooded.",
                  world=[box("Start Pad", (0, -0.5, 10), (20, 1, 40), "drift_grass"), road("Pad Road", 0, 0, 0, 26, 8),
                         ramp("Ramp", 0, 37), box("Roof 1", (0, 1.695, 64), (16, 3.39, 40), "stunt_track"),
                         box("Roof 2", (0, 1.695, 100), (16, 3.39, 24), "stunt_track"),
                         box("Roof 3", (6, 1.695, 136), (28, 3.39, 34), "stunt_track")],
                  start=(0, 0.05, 0, 0), goal_pos=(0, 3.39, 138), goal_size=(10, 4, 10),
                  route=[(0, 0, 8), (0, 0, 29), (0, 3.4, 45), (0, 3.4, 112), (0, 3.4, 134)],
                  hint_text="Keep your speed over the gaps, then brake hard on the last roof.", ground=False))
    # 10. The gauntlet: hammers, a water jump and a bend.
    L.append(dict(title="Gauntlet", about="Hammers, then a jump over water, then a hard left to the flag.",
                  world=[road("Road", 0, 0, 0, 52), box("Near Bank", (0, -0.5, 22), (40, 1, 76), "drift_grass"),
                         wall("West", -9, -8, -9, 50), wall("East", 9, -8, 9, 50), gantry("Gantry 1", 25, 4, -2.6),
                         ramp("Take-off", 0, 64), water("Pool", 0, 82, 40, 36, ["Start Points/Start"]),
                         ramp("Landing", 0, 100, up=False), box("Far Bank", (-20, -0.5, 140), (80, 1, 80), "drift_grass"),
                         road("Far Road", 0, 107, 0, 140), road("Last Road", 0, 140, -50, 140),
                         wall("Far End", -60, 150, 10, 150)],
                  start=(0, 0.05, 0, 0), goal_pos=(-48, 0, 140), goal_size=(8, 4, 10),
                  route=[(0, 0, 8), (0, 0, 56), (0, 3.4, 71), (0, 3.4, 93), (0, 0, 108), (0, 0, 136), (-6, 0, 140), (-44, 0, 140)],
                  hint_text="Through the hammers flat out, jump, then brake and turn left.", ground=False,
                  price=750))
    return L


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else ROOT
    os.makedirs(out, exist_ok=True)
    for n, layout in enumerate(levels(), start=1):
        with open(os.path.join(out, f"level{n:02d}.json"), "w") as f:
            f.write(scene(n, **layout))


if __name__ == "__main__":
    main()
