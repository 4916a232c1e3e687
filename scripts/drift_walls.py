#!/usr/bin/env python3
"""Writes assets/templates/drift_walls.json: the drift arena's steel walls.

The arena is a 160 m square whose corners are long quarter-circle sweeps, so a slide that runs wide is carried
round instead of ending nose-first in a wall. Every wall is a chain of boxes no longer than 20 m (the ray queries
of the camera and the wheels misjudge very long thin boxes). Run it again after changing the numbers below; the
same numbers give the same bytes.
"""
import json
import math
import os

HALF = 80.5          # m from the centre to the middle of a straight wall
THICK = 1.0          # m
HEIGHT = 1.5         # m
CORNER_RADIUS = 32.0 # m, of the inside face of each corner sweep
CORNER_PIECES = 10   # boxes per corner
STRAIGHT_PIECE = 20.0


def box(name, a, b):
    """A wall box whose inside face runs from a to b (x, z), thickened outwards."""
    (ax, az), (bx, bz) = a, b
    dx, dz = bx - ax, bz - az
    length = math.hypot(dx, dz)
    # Local X along the wall: a yaw of t turns (1, 0, 0) into (cos t, 0, -sin t).
    yaw = math.degrees(math.atan2(-dz, dx))
    # Outwards is away from the arena's centre.
    nx, nz = dz / length, -dx / length
    mx, mz = (ax + bx) / 2, (az + bz) / 2
    if nx * mx + nz * mz < 0:
        nx, nz = -nx, -nz
    cx, cz = mx + nx * THICK / 2, mz + nz * THICK / 2
    # A little longer than the gap, so neighbouring pieces overlap at the joints.
    return {
        "name": name,
        "tag": "Metal",
        "position": [round(cx, 3), HEIGHT / 2, round(cz, 3)],
        "rotation": [0, round(yaw, 3) + 0.0, 0],
        "scale": [round(length + 0.6, 3), HEIGHT, THICK],
        "components": [
            {"type": "MeshFilter", "mesh": "box"},
            {"type": "MeshRenderer", "material": "drift_wall"},
            {"type": "BoxCollider"},
        ],
    }


def walls():
    inner = HALF - THICK / 2  # the inside face of the straight walls
    straight = inner - CORNER_RADIUS
    pieces = []
    sides = {"North": (0, 1), "South": (0, -1), "East": (1, 0), "West": (-1, 0)}
    for name, (sx, sz) in sides.items():
        n = max(1, math.ceil(2 * straight / STRAIGHT_PIECE))
        for i in range(n):
            u0 = -straight + 2 * straight * i / n
            u1 = -straight + 2 * straight * (i + 1) / n
            if sx == 0:
                a, b = (u0, sz * inner), (u1, sz * inner)
            else:
                a, b = (sx * inner, u0), (sx * inner, u1)
            pieces.append(box(f"Wall {name} {i + 1}", a, b))
    corners = {"North East": (1, 1), "South East": (1, -1), "South West": (-1, -1), "North West": (-1, 1)}
    for name, (sx, sz) in corners.items():
        cx, cz = sx * straight, sz * straight
        points = []
        for i in range(CORNER_PIECES + 1):
            t = math.pi / 2 * i / CORNER_PIECES
            points.append((cx + sx * CORNER_RADIUS * math.cos(t), cz + sz * CORNER_RADIUS * math.sin(t)))
        for i in range(CORNER_PIECES):
            pieces.append(box(f"Corner {name} {i + 1}", points[i], points[i + 1]))
    return pieces


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "assets", "templates", "drift_walls.json")
    head = (
        "// The drift arena's walls, written by scripts/drift_walls.py: edit the script, not this file.\n"
        f"// A {2 * (HALF - THICK / 2):.0f} m square, {HEIGHT} m tall, with corners swept round on a "
        f"{CORNER_RADIUS:.0f} m radius.\n"
    )
    # One piece a line, so a change to the numbers reads as a short diff.
    lines = [json.dumps(piece, separators=(", ", ": ")) for piece in walls()]
    body = '{\n  "name": "Walls",\n  "children": [\n    ' + ",\n    ".join(lines) + "\n  ]\n}\n"
    with open(out, "w") as f:
        f.write(head + body)


if __name__ == "__main__":
    main()
