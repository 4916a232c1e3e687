#!/usr/bin/env python3
"""Draws the HUD's and menus' icons into one atlas, assets/textures/hud_icons.png, and writes a sprite for each,
assets/sprites/icon_<name>.json.

Icons are flat white on a clear ground, so an image's colour tints them (white on the dark buttons, dark on the
light drift button). Each is drawn four times over and scaled down, so its edges are smooth at any size up to the
cell's. The same Pillow gives the same bytes: run it again after changing a drawing and commit what it writes.
"""
import json
import math
import pathlib

from PIL import Image, ImageDraw

ROOT = pathlib.Path(__file__).resolve().parent.parent
CELL = 160            # texels per icon in the atlas
SS = 4                # supersampling
COLUMNS = 5
W = CELL * SS         # drawing units of one cell before scaling down
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def rot(points, deg, centre=(W / 2, W / 2)):
    a = math.radians(deg)
    cx, cy = centre
    return [(cx + (x - cx) * math.cos(a) - (y - cy) * math.sin(a), cy + (x - cx) * math.sin(a) + (y - cy) * math.cos(a))
            for x, y in points]


def thick_arc(d, centre, radius, width, start, end, fill=WHITE):
    cx, cy = centre
    d.arc([cx - radius, cy - radius, cx + radius, cy + radius], start, end, fill=fill, width=int(width))


def arrow_head(d, tip, direction_deg, size, fill=WHITE):
    a = math.radians(direction_deg)
    back = (tip[0] - size * math.cos(a), tip[1] - size * math.sin(a))
    n = (-math.sin(a) * size * 0.7, math.cos(a) * size * 0.7)
    d.polygon([tip, (back[0] + n[0], back[1] + n[1]), (back[0] - n[0], back[1] - n[1])], fill=fill)


def steer(d, left):
    # A fat arrow: a head and a shaft.
    pts = [(110, 320), (300, 140), (300, 250), (530, 250), (530, 390), (300, 390), (300, 500)]
    if not left:
        pts = [(W - x, y) for x, y in pts]
    d.polygon(pts, fill=WHITE)


def pedal(d, width, height, ridges):
    # A pedal pad hung from its arm, as in a footwell: wider at the foot than at the top, ridged for grip.
    x0, y0 = (W - width) / 2, W - 70 - height
    taper = width * 0.1
    d.rounded_rectangle([W / 2 - 30, 40, W / 2 + 30, y0 + 40], radius=24, fill=WHITE)
    pad = Image.new("L", (W, W), 0)
    pd = ImageDraw.Draw(pad)
    pd.rounded_rectangle([x0, y0, x0 + width, y0 + height], radius=50, fill=255)
    # Narrow the top corners.
    pd.polygon([(x0 - 2, y0 - 2), (x0 + taper, y0 - 2), (x0 - 2, y0 + height * 0.9)], fill=0)
    pd.polygon([(x0 + width + 2, y0 - 2), (x0 + width - taper, y0 - 2), (x0 + width + 2, y0 + height * 0.9)], fill=0)
    gap = height / (ridges + 1)
    for k in range(ridges):
        y = y0 + gap * (k + 1)
        pd.rounded_rectangle([x0 + taper + 40, y - 13, x0 + width - taper - 40, y + 13], radius=13, fill=0)
    d.bitmap((0, 0), pad, fill=WHITE)
    d.rounded_rectangle([W / 2 - 60, 30, W / 2 + 60, 80], radius=20, fill=WHITE)


def accelerator(d):
    pedal(d, 230, 380, 4)


def brake(d):
    pedal(d, 420, 260, 3)


def handbrake(d):
    # A lever pulled up from its pivot, with the release button at its end, over the floor it stands on.
    pivot = (190, 450)
    tip = (470, 160)
    d.line([pivot, tip], fill=WHITE, width=100)
    d.ellipse([tip[0] - 74, tip[1] - 74, tip[0] + 74, tip[1] + 74], fill=WHITE)
    d.ellipse([tip[0] - 30, tip[1] - 30, tip[0] + 30, tip[1] + 30], fill=CLEAR)
    d.ellipse([pivot[0] - 84, pivot[1] - 84, pivot[0] + 84, pivot[1] + 84], fill=WHITE)
    d.ellipse([pivot[0] - 32, pivot[1] - 32, pivot[0] + 32, pivot[1] + 32], fill=CLEAR)
    d.rounded_rectangle([70, 550, 570, 600], radius=24, fill=WHITE)


def camera(d):
    d.rounded_rectangle([230, 150, 410, 240], radius=30, fill=WHITE)
    d.rounded_rectangle([80, 200, 560, 510], radius=60, fill=WHITE)
    d.ellipse([200, 235, 440, 475], fill=CLEAR)
    d.ellipse([245, 280, 395, 430], fill=WHITE)
    d.ellipse([470, 240, 520, 290], fill=CLEAR)


def wrench(d):
    img = Image.new("RGBA", (W, W), CLEAR)
    w = ImageDraw.Draw(img)
    c = W / 2
    w.rounded_rectangle([c - 48, 200, c + 48, 560], radius=48, fill=WHITE)
    w.ellipse([c - 130, 60, c + 130, 320], fill=WHITE)
    w.rounded_rectangle([c - 52, 30, c + 52, 200], radius=14, fill=CLEAR)
    w.ellipse([c - 20, 490, c + 20, 530], fill=CLEAR)
    return img.rotate(-45, resample=Image.BICUBIC, center=(c, c))


def reset(d):
    # Round and back again: a three-quarter turn with its head at the top.
    c = (W / 2, W / 2 + 20)
    thick_arc(d, c, 200, 76, -40, 230)
    a = math.radians(230)
    end = (c[0] + 200 * math.cos(a), c[1] + 200 * math.sin(a))
    t = math.radians(320)
    arrow_head(d, (end[0] + 130 * math.cos(t), end[1] + 130 * math.sin(t)), 320, 170)


def car_side(d, x0, y0, scale, upside_down=False):
    body = [(0, 60), (30, 20), (110, 20), (150, -30), (300, -30), (350, 20), (430, 30), (440, 90), (0, 90)]
    wheels = [(90, 95), (350, 95)]
    if upside_down:
        body = [(x, 60 - y) for x, y in body]
        wheels = [(x, 60 - y) for x, y in wheels]
    d.polygon([(x0 + x * scale, y0 + y * scale) for x, y in body], fill=WHITE)
    for wx, wy in wheels:
        r = 45 * scale
        cx, cy = x0 + wx * scale, y0 + wy * scale
        d.ellipse([cx - r - 12, cy - r - 12, cx + r + 12, cy + r + 12], fill=CLEAR)
        d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=WHITE)


def flip(d):
    car_side(d, 100, 380, 1.0, upside_down=True)
    # A half turn over it, from its left to its right.
    c = (W / 2, 360)
    thick_arc(d, c, 210, 60, 200, 320)
    a = math.radians(320)
    end = (c[0] + 210 * math.cos(a), c[1] + 210 * math.sin(a))
    t = math.radians(50)
    arrow_head(d, (end[0] + 120 * math.cos(t), end[1] + 120 * math.sin(t)), 50, 150)


def pause(d):
    d.rounded_rectangle([170, 140, 280, 500], radius=24, fill=WHITE)
    d.rounded_rectangle([360, 140, 470, 500], radius=24, fill=WHITE)


def play(d):
    d.polygon([(190, 130), (520, 320), (190, 510)], fill=WHITE)


def garage(d):
    d.polygon([(60, 280), (320, 90), (580, 280), (580, 340), (60, 340)], fill=WHITE)
    d.rectangle([110, 300, 530, 540], fill=WHITE)
    d.rectangle([180, 340, 460, 540], fill=CLEAR)
    for y in (370, 430, 490):
        d.rectangle([200, y, 440, y + 34], fill=WHITE)


def buttons(d):
    # A phone on its side with a thumb button at each end.
    d.rounded_rectangle([40, 170, 600, 470], radius=50, fill=WHITE)
    d.rounded_rectangle([80, 210, 560, 430], radius=24, fill=CLEAR)
    d.ellipse([110, 300, 210, 400], fill=WHITE)
    d.ellipse([430, 300, 530, 400], fill=WHITE)
    d.ellipse([470, 230, 540, 300], fill=WHITE)


def tilt(d):
    img = Image.new("RGBA", (W, W), CLEAR)
    w = ImageDraw.Draw(img)
    w.rounded_rectangle([120, 220, 520, 420], radius=40, fill=WHITE)
    w.rounded_rectangle([160, 250, 480, 390], radius=18, fill=CLEAR)
    img = img.rotate(20, resample=Image.BICUBIC)
    w = ImageDraw.Draw(img)
    thick_arc(w, (W / 2, W / 2), 280, 40, 200, 245)
    thick_arc(w, (W / 2, W / 2), 280, 40, 20, 65)
    a = math.radians(245)
    p = (W / 2 + 280 * math.cos(a), W / 2 + 280 * math.sin(a))
    w.polygon([(p[0] - 10, p[1] - 55), (p[0] + 70, p[1]), (p[0] - 10, p[1] + 55)], fill=WHITE)
    a = math.radians(65)
    p = (W / 2 + 280 * math.cos(a), W / 2 + 280 * math.sin(a))
    w.polygon([(p[0] + 10, p[1] - 55), (p[0] - 70, p[1]), (p[0] + 10, p[1] + 55)], fill=WHITE)
    return img


def level(d):
    # A spirit level: the bar, its bubble window and the bubble centred between two marks.
    d.rounded_rectangle([40, 230, 600, 410], radius=40, fill=WHITE)
    d.rounded_rectangle([190, 270, 450, 370], radius=50, fill=CLEAR)
    d.ellipse([275, 285, 365, 355], fill=WHITE)
    d.rectangle([238, 270, 252, 370], fill=WHITE)
    d.rectangle([388, 270, 402, 370], fill=WHITE)


def drift(d):
    # A car from above, sliding sideways, with the marks of its rear tyres curving away behind it.
    centre = (370, 270)
    parts = []
    for wx in (215, 425):
        for wy in (175, 375):
            parts.append(([(wx - 30, wy - 50), (wx + 30, wy - 50), (wx + 30, wy + 50), (wx - 30, wy + 50)], WHITE))
    parts.append(([(240, 120), (400, 120), (440, 180), (440, 440), (410, 470), (230, 470), (200, 440), (200, 180)], WHITE))
    parts.append(([(250, 200), (390, 200), (370, 260), (270, 260)], CLEAR))
    parts.append(([(260, 380), (380, 380), (390, 420), (250, 420)], CLEAR))
    for pts, fill in parts:
        d.polygon(rot(pts, 40, centre), fill=fill)
    for r in (190, 330):
        thick_arc(d, (90, 650), r, 30, 295, 345)


def chevron(d, left):
    pts = [(400, 90), (470, 160), (310, 320), (470, 480), (400, 550), (170, 320)]
    if not left:
        pts = [(W - x, y) for x, y in pts]
    d.polygon(pts, fill=WHITE)


def gear(d):
    c = W / 2
    teeth = []
    for k in range(16):
        a = math.radians(k * 360 / 16 - 90 + 360 / 64)
        r = 250 if k % 2 == 0 else 185
        teeth += [(c + r * math.cos(a - 0.17), c + r * math.sin(a - 0.17)), (c + r * math.cos(a + 0.17), c + r * math.sin(a + 0.17))]
    d.polygon(teeth, fill=WHITE)
    d.ellipse([c - 200, c - 200, c + 200, c + 200], fill=WHITE)
    d.ellipse([c - 85, c - 85, c + 85, c + 85], fill=CLEAR)


def sound(d):
    d.polygon([(80, 240), (190, 240), (330, 110), (330, 530), (190, 400), (80, 400)], fill=WHITE)
    thick_arc(d, (320, 320), 110, 40, -50, 50)
    thick_arc(d, (320, 320), 210, 40, -50, 50)


ICONS = [
    ("steer_left", lambda d: steer(d, True)), ("steer_right", lambda d: steer(d, False)),
    ("accelerator", accelerator), ("brake", brake), ("handbrake", handbrake),
    ("camera", camera), ("wrench", wrench), ("reset", reset), ("flip", flip), ("pause", pause),
    ("play", play), ("garage", garage), ("buttons", buttons), ("tilt", tilt), ("level", level),
    ("drift", drift), ("chevron_left", lambda d: chevron(d, True)), ("chevron_right", lambda d: chevron(d, False)),
    ("gear", gear), ("sound", sound),
]


def draw(fn):
    img = Image.new("RGBA", (W, W), CLEAR)
    d = ImageDraw.Draw(img)
    out = fn(d)
    if isinstance(out, Image.Image):
        img = out
    # White throughout, only coverage in alpha: a tint then gives a clean colour at the edges too.
    alpha = img.getchannel("A").resize((CELL, CELL), Image.LANCZOS)
    cell = Image.new("RGBA", (CELL, CELL), (255, 255, 255, 0))
    cell.putalpha(alpha)
    return cell


def main():
    rows = (len(ICONS) + COLUMNS - 1) // COLUMNS
    atlas = Image.new("RGBA", (CELL * COLUMNS, CELL * rows), (255, 255, 255, 0))
    sprites = ROOT / "assets" / "sprites"
    for k, (name, fn) in enumerate(ICONS):
        x, y = (k % COLUMNS) * CELL, (k // COLUMNS) * CELL
        atlas.paste(draw(fn), (x, y))
        (sprites / f"icon_{name}.json").write_text(
            f"// The {name.replace('_', ' ')} icon, drawn by scripts/hud_icons.py.\n"
            + json.dumps({"texture": "hud_icons", "rect": [x, y, CELL, CELL]}) + "\n")
    textures = ROOT / "assets" / "textures"
    textures.mkdir(exist_ok=True)
    atlas.save(textures / "hud_icons.png", optimize=True)


if __name__ == "__main__":
    main()
