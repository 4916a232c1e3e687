#!/usr/bin/env python3
"""Writes assets/scenes/main_menu.json, the garage, from the ten car templates and the tables below.

The display cars are copies of each template's body and wheel meshes, so they use the same shared body and rim
materials as the cars driven in the play scenes. The stats panels quote the figures measured on the test strip,
which each template's opening comment records. Run from anywhere; the same inputs give the same bytes.
"""
import json
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"

NAMES = ["Starter Coupe", "City Hatch", "Pickup", "Saloon", "Muscle", "Rally", "Sports", "Grand Tourer",
         "Drift Special", "Supercar"]
# Car 2 is free, but its drive control stays under the watch-three-adverts offer until that is complete.
CAR_PRICES = [0, 2000, 0, 5000, 8000, 12000, 18000, 25000, 30000, 50000]
# Body colour 0 is each car's own paint. Colour 1 is black and 2 white, the two the stripes of car 4 follow
# (its key is "PlyMountBody": 0 black stripes, 3 or 7 white).
BODY_PAINTS = [None, [0.04, 0.04, 0.05, 1], [0.92, 0.92, 0.9, 1], [0.62, 0.64, 0.68, 1], [0.1, 0.3, 0.8, 1],
               [0.1, 0.55, 0.25, 1], [0.95, 0.75, 0.1, 1], [0.45, 0.15, 0.6, 1]]
BODY_PRICES = [0, 0, 250, 400, 600, 800, 1000, 1500]
RIM_PAINTS = [[0.75, 0.76, 0.78, 1], [0.05, 0.05, 0.06, 1], [0.85, 0.65, 0.2, 1], [0.8, 0.12, 0.1, 1],
              [0.15, 0.35, 0.85, 1], [0.95, 0.95, 0.95, 1]]
RIM_PRICES = [0, 200, 400, 500, 500, 800]
LEVELS = 10

PANEL = [0.07, 0.08, 0.11, 0.86]
BUTTON = [0.16, 0.18, 0.24, 0.95]
ACCENT = [0.95, 0.55, 0.08, 1]
GO = [0.16, 0.62, 0.3, 1]
WHITE = [1, 1, 1, 1]
MUTED = [0.72, 0.75, 0.82, 1]
DIALOG = [0.09, 0.1, 0.14, 0.97]
DANGER = [0.7, 0.15, 0.12, 1]
# The type scale of assets/STYLE.md: display, title, heading, body, label, caption.
TYPE_SCALE = (64, 56, 36, 30, 22, 18)
HEADING, BODY, LABEL, CAPTION = 36, 30, 22, 18


def read_jsonc(path):
    """JSON with // comments (outside strings)."""
    out, i, s, in_str = [], 0, path.read_text(), False
    while i < len(s):
        c = s[i]
        if in_str:
            out.append(c)
            if c == "\\":
                out.append(s[i + 1])
                i += 1
            elif c == '"':
                in_str = False
        elif c == '"':
            in_str = True
            out.append(c)
        elif s.startswith("//", i):
            while i < len(s) and s[i] != "\n":
                i += 1
            continue
        else:
            out.append(c)
        i += 1
    return json.loads("".join(out))


def figures(index):
    text = (ASSETS / "templates" / f"car{index}.json").read_text()
    top = re.search(r"capped at (\d+) mph", text).group(1)
    accel = re.search(r"0-60 mph in ([\d.]+) s", text).group(1)
    grip = re.search(r"([\d.]+) g at 40 mph", text).group(1)
    pay = re.search(r"([\d.]+) s of every 4 s pay", text).group(1)
    return {"top": int(top), "accel": float(accel), "grip": float(grip), "pay": float(pay)}


def meshes_only(node):
    """A copy of a template subtree with nothing but its transforms and mesh components."""
    keep = {k: v for k, v in node.items() if k in ("name", "position", "rotation", "scale")}
    comps = [c for c in node.get("components", []) if c.get("type") in ("MeshFilter", "MeshRenderer")]
    if comps:
        keep["components"] = comps
    kids = [meshes_only(ch) for ch in node.get("children", [])]
    if kids:
        keep["children"] = kids
    return keep


def dump(v, indent=0):
    """JSON with one object of the scene a line, each line without spaces: the game parses this file before its first
    reply, so every byte counts, and a line per object still reads and diffs well."""
    flat = lambda x: json.dumps(x, separators=(",", ":"))
    if isinstance(v, dict) and isinstance(v.get("objects", v.get("children")), list) and v.get("objects", v.get("children")):
        key = "objects" if "objects" in v else "children"
        head = ",".join(flat(k) + ":" + flat(x) for k, x in v.items() if k != key)
        pad = " " * (indent + 1)
        kids = ",\n".join(pad + dump(x, indent + 1) for x in v[key])
        return "{" + head + ("," if head else "") + flat(key) + ":[\n" + kids + "\n" + " " * indent + "]}"
    return flat(v)


def rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def at(anchor, pos, size, pivot=None):
    return rect(anchor, anchor, pos, size, pivot or anchor)


def fill():
    return rect((0, 0), (1, 1))


def text(t, size=BODY, color=WHITE, align="MiddleCenter", bold=False):
    assert size in TYPE_SCALE, f"{t!r}: {size} is not a step of the type scale"
    return {"type": "Text", "text": t, "fontSize": size, "alignment": align, "bold": bold, "color": color}


def label(name, t, r, **kw):
    return {"name": name, "components": [r, text(t, **kw)]}


def icon(name, size, pos=(0, 0), anchor=(0.5, 0.5)):
    """A white icon from assets/sprites/icon_<name>.json, drawn by scripts/hud_icons.py; it takes no taps."""
    return {"name": "Icon", "components": [at(anchor, pos, (size, size), (0.5, 0.5)),
                                           {"type": "Image", "color": WHITE, "sprite": "icon_" + name, "raycastTarget": False}]}


def button(name, caption, r, clicks, color=BUTTON, size=BODY, sprite="hud_button", interactable=True, children=(),
           glyph=None, glyph_size=48):
    """A button with a caption, or with an icon (glyph) in its place when the caption is None."""
    b = {"type": "Button", "onClick": clicks}
    if not interactable:
        b["interactable"] = False
    face = [icon(glyph, glyph_size)] if glyph else []
    if caption is not None:
        face.append(label("Label", caption, fill(), size=size, bold=True))
    return {"name": name, "components": [r, {"type": "Image", "color": color, "sprite": sprite}, b],
            "children": face + list(children)}


def call(target, component, method, arg=None):
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def panel(name, r, children, color=PANEL, active=True, scale=None, extra=()):
    p = {"name": name, "components": [r, {"type": "Image", "color": color, "sprite": "hud_panel"}] + list(extra),
         "children": children}
    if not active:
        p["active"] = False
    if scale:
        p["scale"] = scale
    return p


UI = "UI/Safe Area"
VIEWS = "Views"


def view_switch(show, hide):
    """Button calls that show one group of the Views holder and hide another."""
    return [call(VIEWS, "ColorobjectHolder", show[0], show[1]), call(VIEWS, "ColorobjectHolder", hide[0], hide[1])]


def display_car(i, template):
    body = next(ch for ch in template["children"] if ch["name"] == "Body Meshes")
    wheels = next(ch for ch in template["children"] if ch["name"] == "Wheel Meshes")
    key = "PlyMountBody" if i == 4 else f"car{i}Color"
    own = read_jsonc(ASSETS / "materials" / f"car{i}_body.json")["color"]
    paints = [own if p is None else p for p in BODY_PAINTS]
    return {
        "name": f"Car {i}",
        "active": False,
        "position": [0, 0.32, 0],
        "components": [
            {"type": "PlayerMat", "material": f"car{i}_body"},
            {
                "type": "CarCustomize",
                "BodyPaints": paints,
                "ColorData": key,
                "BuyButton": f"{UI}/Body Paint View/Body Paints {i}/Buy",
                "lockMarks": [f"{UI}/Body Paint View/Body Paints {i}/Swatches/Swatch {j}/Lock" for j in range(len(BODY_PRICES))],
                "bluePrints": [{"Name": f"car{i}Paint{j}", "Index": j, "Price": p} for j, p in enumerate(BODY_PRICES)],
            },
        ],
        "children": [body_with_lights(body, template), meshes_only(wheels)],
    }


def body_with_lights(body, template):
    """The body's meshes with the car's head and tail lights among them, so the display car shows its lights."""
    out = meshes_only(body)
    groups = {ch["name"]: ch for ch in template["children"]}
    for group, old, new in (("Brake Lights", "Brake Light", "Tail Light"), ("Headlights", "Headlight", "Headlight")):
        for light in groups.get(group, {}).get("children", []):
            copy = meshes_only(light)
            copy["name"] = copy["name"].replace(old, new)
            out.setdefault("children", []).append(copy)
    return out


def stats_panel(i, f):
    rows = [("Top speed", f"{f['top']} mph", f["top"] / 180), ("0-60 mph", f"{f['accel']:.1f} s", 2.0 / f["accel"]),
            ("Grip", f"{f['grip']:.2f} g", f["grip"] / 2.6), ("Drift pay", f"{f['pay']:.1f} s in 4", f["pay"] / 2.4)]
    # 380 wide, so at 1920 x 1080 (the narrowest canvas) it ends clear of the car's tail on the turntable.
    kids = [label("Name", NAMES[i], at((0, 1), (18, -10), (240, 44)), size=BODY, bold=True, align="MiddleLeft"),
            label("Price Tag", "Free" if CAR_PRICES[i] == 0 else f"${CAR_PRICES[i]}", at((1, 1), (-18, -10), (140, 44)),
                  size=LABEL, color=ACCENT, align="MiddleRight", bold=True)]
    for r, (name, value, share) in enumerate(rows):
        y = -66 - 44 * r
        kids.append(label(name, name, at((0, 1), (18, y), (130, 34)), size=LABEL, color=MUTED, align="MiddleLeft"))
        kids.append({"name": name + " Bar Back", "components": [at((0, 1), (146, y - 10), (100, 14)),
                                                               {"type": "Image", "color": [1, 1, 1, 0.15]}]})
        kids.append({"name": name + " Bar", "components": [at((0, 1), (146, y - 10), (round(100 * min(share, 1.0), 1), 14)),
                                                          {"type": "Image", "color": ACCENT}]})
        kids.append(label(name + " Value", value, at((1, 1), (-18, y), (114, 34)), size=LABEL, align="MiddleRight"))
    p = panel(f"Stats {i}", at((0, 1), (24, -112), (380, 250), (0, 1)), kids)
    p["active"] = False
    return p


def swatches(row_name, colours, prices, target, component, method, y):
    kids = []
    n = len(colours)
    for j, (c, p) in enumerate(zip(colours, prices)):
        x = (j - (n - 1) / 2) * 96
        kids.append({
            "name": f"Swatch {j}",
            "components": [at((0.5, 0), (x, 0), (80, 80)), {"type": "Image", "color": c, "sprite": "hud_round"},
                           {"type": "Button", "onClick": [call(target, component, method, j)]}],
            "children": [label("Price", "free" if p == 0 else f"${p}", at((0.5, 0), (0, -22), (90, 26)), size=18,
                               color=MUTED),
                         {"name": "Lock", "components": [fill(), {"type": "Image", "color": [0, 0, 0, 0.45], "sprite": "hud_round",
                                                                  "raycastTarget": False}],
                          "children": [label("Mark", "$", fill(), size=30, bold=True, color=[1, 1, 1, 0.85])]}],
        })
    return {"name": row_name, "components": [at((0.5, 0), (0, y), (n * 96, 80))], "children": kids}


def body_paint_group(i):
    own = read_jsonc(ASSETS / "materials" / f"car{i}_body.json")["color"]
    paints = [own if p is None else p for p in BODY_PAINTS]
    car = f"Garage Cars/Car {i}"
    back = [call(car, "CarCustomize", "BackButton")] + view_switch(("BodyPaintObjects", False), ("HideObjects", True))
    g = {
        "name": f"Body Paints {i}",
        "active": False,
        "components": [fill()],
        "children": [
            swatches("Swatches", paints, BODY_PRICES, car, "CarCustomize", "setcolorCar", 150),
            button("Buy", "$0", at((0.5, 0), (0, 70), (220, 64)), [call(car, "CarCustomize", "BuyColors")], color=ACCENT,
                   size=30),
            button("Unlock Ad", "Free with an ad", at((1, 0), (-24, 36), (240, 64)), [call(car, "CarCustomize", "ShowRewardedAd")]),
            button("Back", "Back", at((0, 0), (24, 36), (160, 64)), back),
        ],
    }
    return g


def main():
    cars = [read_jsonc(ASSETS / "templates" / f"car{i}.json") for i in range(10)]
    figs = [figures(i) for i in range(10)]
    rim_back = [call("Rim Shop", "RimColorChange", "BackButton")] + view_switch(("RimPaintObjects", False), ("HideObjects", True))
    open_panel = lambda holder: [call(holder, "ColorobjectHolder", "BodyPaintObjects", True),
                                 call(holder, "ColorobjectHolder", "HideObjects", False)]
    close_panel = lambda holder: [call(holder, "ColorobjectHolder", "BodyPaintObjects", False),
                                  call(holder, "ColorobjectHolder", "HideObjects", True)]

    main_panel = {
        "name": "Main Panel",
        "components": [fill()],
        "children": [
            button("Settings", None, at((0, 1), (24, -20), (80, 80)), open_panel("Settings Switch"), glyph="gear", glyph_size=48),
            {
                "name": "Share Popup",
                "components": [at((0, 1), (180, -20), (230, 72)), {"type": "Image", "color": PANEL, "sprite": "hud_button"}],
                "children": [
                    button("Share", "Share", at((0, 0.5), (8, 0), (100, 56)), [call("Share", "Share", "ShareGame")], size=22),
                    button("Collect", "+1000", at((1, 0.5), (-8, 0), (106, 56)), [call("Share", "Share", "SharedReward")],
                           color=GO, size=22, interactable=False,
                           children=[{"name": "Lock", "components": [fill(), {"type": "Image", "color": [0, 0, 0, 0.55],
                                                                               "sprite": "hud_button"}]}]),
                ],
            },
            button("Mute", None, at((0, 1), (430, -20), (88, 80)), [call("Menu", "Manager", "Mute")], glyph="sound",
                   children=[{"name": "Muted", "active": False,
                              "components": [fill(), {"type": "Image", "color": [0.8, 0.1, 0.1, 0.6], "sprite": "hud_button"}]}]),
            button("More Games", "More games +1000", at((1, 1), (-24, -104), (260, 56), (1, 1)),
                   [call("Menu", "Manager", "OpenLink", "https://skidline.game/more"),
                    call("Menu", "Manager", "PanelOpenForAppInstalling", "promoMoreGames")], size=CAPTION),
            button("Previous", None, at((0.5, 0.5), (-300, -110), (84, 110)), [call("Garage", "carSelection", "PreviousCharacter")],
                   glyph="chevron_left", glyph_size=56),
            button("Next", None, at((0.5, 0.5), (300, -110), (84, 110)), [call("Garage", "carSelection", "NextCharacter")],
                   glyph="chevron_right", glyph_size=56),
            button("Paint", "Paint", at((0, 0), (24, 24), (150, 64), (0, 0)),
                   view_switch(("BodyPaintObjects", True), ("HideObjects", False))),
            button("Rims", "Rims", at((0, 0), (186, 24), (150, 64), (0, 0)),
                   view_switch(("RimPaintObjects", True), ("HideObjects", False))),
            button("Buy", "$0", at((0.5, 0), (0, 24), (240, 72), (0.5, 0)), [call("Garage", "carSelection", "UnlockCar")],
                   color=ACCENT, size=BODY),
            button("Drive", "DRIVE", at((1, 0), (-24, 24), (240, 72), (1, 0)), open_panel("Drive Switch"), color=GO, size=BODY),
            button("Watch Three", "Watch 3 ads to unlock", at((1, 0), (-24, 24), (240, 72), (1, 0)),
                   [call("Garage", "Watch3Ads", "Show3RewardAd")], color=ACCENT, size=CAPTION,
                   children=[label("Count", "3 Ads", at((0.5, 1), (0, 16), (200, 28)), size=CAPTION, color=ACCENT)]),
            button("Test Drive", "Test Drive (AD)", at((1, 0), (-24, 112), (240, 56), (1, 0)),
                   [call("Garage", "carSelection", "TestDriveAd")], size=22),
            button("Gift", "+500 (AD)", at((1, 0), (-24, 180), (240, 56), (1, 0)),
                   [call("Garage", "carSelection", "Reward500CoinAds")], size=22),
        ] + [stats_panel(i, figs[i]) for i in range(10)],
    }

    body_view = {"name": "Body Paint View", "active": False, "components": [fill()],
                 "children": [label("Title", "Body paint", at((0.5, 1), (0, -30), (500, 50)), size=HEADING, bold=True)]
                 + [body_paint_group(i) for i in range(10)]}
    rim_view = {"name": "Rim Paint View", "active": False, "components": [fill()], "children": [
        label("Title", "Rims", at((0.5, 1), (0, -30), (500, 50)), size=HEADING, bold=True),
        label("Label", "$0", at((0.5, 1), (0, -76), (300, 30)), size=LABEL, color=MUTED),
        swatches("Swatches", RIM_PAINTS, RIM_PRICES, "Rim Shop", "RimColorChange", "SetColors", 150),
        button("Buy", "$0", at((0.5, 0), (0, 70), (220, 64)), [call("Rim Shop", "RimColorChange", "BuyColors")], color=ACCENT,
               size=30),
        button("Back", "Back", at((0, 0), (24, 36), (160, 64)), rim_back),
    ]}

    drive_rows = [("Game", "Game"), ("Stunt", "Stunt"), ("Drift", "Drift")]
    drive_buttons = [button(f"Drive {scene}", caption, at((0.5, 1), (0, -110 - 80 * k), (380, 66)),
                            [call("Garage", "carSelection", "StartGame", scene)], color=GO, size=30)
                     for k, (scene, caption) in enumerate(drive_rows)]
    drive_buttons.append(button("Levels", "Levels", at((0.5, 1), (0, -110 - 80 * 3), (380, 66)),
                                close_panel("Drive Switch") + open_panel("Level Switch"), size=30))
    drive_panel = panel("Drive Panel", at((0.5, 0.5), (0, 0), (520, 520)), [
        label("Title", "Where to?", at((0.5, 1), (0, -40), (420, 50)), size=36, bold=True)] + drive_buttons + [
        button("Close", "Back", at((0.5, 0), (0, 24), (200, 56)), close_panel("Drive Switch"), size=LABEL)], active=False)

    level_buttons = []
    for n in range(LEVELS):
        col, row = n % 5, n // 5
        level_buttons.append(button(f"Level {n + 1}", str(n + 1), at((0.5, 1), (-240 + 120 * col, -120 - 120 * row), (96, 96)),
                                    [call("Garage", "carSelection", "StartGame", f"Level {n + 1}")], size=36,
                                    sprite="hud_round", interactable=False))
    level_panel = panel("Level Panel", at((0.5, 0.5), (0, 0), (680, 420)), [
        label("Title", "Levels", at((0.5, 1), (0, -40), (420, 50)), size=36, bold=True)] + level_buttons + [
        button("Close", "Back", at((0.5, 0), (0, 24), (200, 56)), close_panel("Level Switch"), size=LABEL)], active=False,
        extra=[{"type": "LevelSelection", "LevelButton": [f"{UI}/Level Panel/Level {n + 1}" for n in range(LEVELS)],
                "UnlockedImage": "hud_button"}])

    qualities = ["Low", "Medium", "High"]
    settings_kids = [label("Title", "Settings", at((0.5, 1), (0, -40), (420, 50)), size=36, bold=True),
                     label("Quality Label", "Graphics", at((0.5, 1), (0, -92), (420, 30)), size=22, color=MUTED)]
    for k, q in enumerate(qualities):
        settings_kids.append(button(f"Quality {q}", q, at((0.5, 1), (-170 + 170 * k, -150), (150, 60)),
                                    [call(f"{UI}/Settings Panel", "Setting", "QualityLev", k)], size=LABEL))
    settings_kids.append(label("Control Label", "Controls", at((0.5, 1), (0, -212), (420, 30)), size=22, color=MUTED))
    for k, c in enumerate(["Touch", "Tilt", "Keys"]):
        settings_kids.append(button(f"Control {c}", c, at((0.5, 1), (-170 + 170 * k, -270), (150, 60)),
                                    [call(f"{UI}/Settings Panel", "Setting", "setControlColor", k)], size=LABEL))
    settings_kids.append(button("Mute", "Sound on / off", at((0.5, 1), (0, -352), (300, 60)),
                                [call(f"{UI}/Settings Panel", "Setting", "AudioMute")], size=LABEL,
                                children=[{"name": "Muted", "active": False, "components": [
                                    fill(), {"type": "Image", "color": [0.8, 0.1, 0.1, 0.6], "sprite": "hud_button"}]}]))
    settings_kids.append(button("Close", "Done", at((0.5, 0), (0, 24), (200, 56)), close_panel("Settings Switch"), size=LABEL))
    settings_panel = panel("Settings Panel", at((0.5, 0.5), (0, 0), (600, 520)), settings_kids, active=False, extra=[{
        "type": "Setting",
        "QualityLevels": qualities,
        "controlImage": [f"{UI}/Settings Panel/Control {c}" for c in ["Touch", "Tilt", "Keys"]],
        "qualityImage": [f"{UI}/Settings Panel/Quality {q}" for q in qualities],
        "selectedColor": ACCENT,
        "mute": f"{UI}/Settings Panel/Mute/Muted",
    }])

    def popup(name, title, body, buttons, size=(560, 300)):
        return panel(name, at((0.5, 0.5), (0, 0), size), [
            label("Title", title, at((0.5, 1), (0, -44), (size[0] - 40, 50)), size=HEADING, bold=True),
            label("Text", body, rect((0, 0.3), (1, 0.8), (0, 0), (-48, 0)), size=LABEL, color=MUTED)] + buttons,
            color=DIALOG, scale=[1, 0, 1])

    welcome = popup("Welcome Panel", "Welcome to Skidline!", "Here is 1000 to start your garage.",
                    [button("Collect", "Collect 1000", at((0.5, 0), (0, 28), (260, 64)),
                            [call("Rewards", "RewardPlayer", "WelcomeReward")], color=GO, size=BODY)])
    gift = popup("Gift Panel", "+500", "Thanks for watching. 500 is in your balance.",
                 [button("OK", "OK", at((0.5, 0), (0, 28), (200, 60)), [call("Menu", "Manager", "ShrinkClose", f"{UI}/Gift Panel")],
                         color=GO)])
    promo = popup("Promo Panel", "Thanks for trying it!", "Collect 1000 for looking at our other game.",
                  [button("Collect", "Collect 1000", at((0.5, 0), (0, 28), (260, 64)),
                          [call("Menu", "Manager", "ThankUForInstalling"), call("Menu", "Manager", "ShrinkClose", f"{UI}/Promo Panel")],
                          color=GO)])
    rate = popup("Rate Dialog", "Enjoying Skidline?", "A rating in the store helps a lot.", [
        button("Rate", "Rate", at((0.5, 0), (-150, 28), (140, 60)), [call(f"{UI}/Rate Dialog", "DialogPanel", "RateUs"),
                                                                     call("Menu", "Manager", "ShrinkClose", f"{UI}/Rate Dialog")], color=GO),
        button("Later", "Later", at((0.5, 0), (0, 28), (140, 60)), [call(f"{UI}/Rate Dialog", "DialogPanel", "OkButton")]),
        button("Never", "Don't ask", at((0.5, 0), (150, 28), (140, 60)), [call(f"{UI}/Rate Dialog", "DialogPanel", "RateUsBoolCheck"),
                                                                        call("Menu", "Manager", "ShrinkClose", f"{UI}/Rate Dialog")], size=CAPTION),
    ])
    rate["components"].append({"type": "DialogPanel", "rectTransform": f"{UI}/Rate Dialog", "nameString": "rateDialog",
                               "indexref": 0, "displayTiming": 40})
    quit_panel = popup("Quit Panel", "Leave Skidline?", "Your garage is saved.", [
        button("Yes", "Quit", at((0.5, 0), (-110, 28), (180, 60)), [call("Menu", "Manager", "Quit")], color=DANGER),
        button("No", "Stay", at((0.5, 0), (110, 28), (180, 60)), [call("Menu", "Manager", "Cancel")], color=GO)])
    quit_panel["active"] = False

    balance = panel("Balance", at((1, 1), (-24, -20), (260, 72), (1, 1)), [
                {"name": "Coin", "components": [at((0, 0.5), (14, 0), (44, 44), (0, 0.5)),
                                                {"type": "Image", "color": [1, 0.8, 0.1, 1], "sprite": "hud_coin"}]},
                label("Amount", "0", rect((0, 0), (1, 1), (24, 0), (-70, 0)), size=BODY, bold=True, align="MiddleRight"),
            ])
    safe = {
        "name": "Safe Area",
        "components": [fill(), {"type": "SafeAreaMob"}],
        "children": [main_panel, balance, body_view, rim_view, drive_panel, level_panel, settings_panel, welcome, gift, promo, rate,
                     quit_panel],
    }
    loading = {"name": "Loading", "active": False,
               "components": [fill(), {"type": "Canvas", "sortOrder": 50}, {"type": "Image", "color": [0.03, 0.03, 0.05, 1]}],
               "children": [label("Text", "Loading...", at((0.5, 0.5), (0, 0), (600, 80)), size=HEADING, bold=True)]}

    holder = lambda name, shown, hidden: {"name": name, "components": [{
        "type": "ColorobjectHolder", "bodyPaintObject": shown, "rimPaintObject": [], "hideObjects": hidden, "showObjects": []}]}

    scene = {
        "objects": [
            {"name": "Ad Manager", "components": [{"type": "AdManager"}]},
            {"name": "Frame Rate", "components": [{"type": "fpsawake"}]},
            {"name": "Sky", "components": [{"type": "RenderSettings", "ambientLight": [0.42, 0.43, 0.5, 1], "fog": False,
                                           "skyColor": [0.1, 0.11, 0.15, 1]}]},
            {"name": "Sun", "position": [0, 20, 0], "rotation": [55, 30, 0],
             "components": [{"type": "Light", "color": [1, 0.96, 0.9, 1], "intensity": 1.15, "shadows": True}]},
            {"name": "Showroom", "children": [
                {"name": "Floor", "scale": [60, 1, 60],
                 "components": [{"type": "MeshFilter", "mesh": "plane"}, {"type": "MeshRenderer", "material": "garage_floor"}]},
                {"name": "Turntable", "position": [0, 0.15, 0], "scale": [6.4, 0.3, 6.4],
                 "components": [{"type": "MeshFilter", "mesh": "cylinder"}, {"type": "MeshRenderer", "material": "garage_podium"}]},
                {"name": "Back Wall", "position": [14, 6, 0], "scale": [1, 12, 40],
                 "components": [{"type": "MeshFilter", "mesh": "box"}, {"type": "MeshRenderer", "material": "garage_wall"}]},
                {"name": "Side Wall", "position": [0, 6, 16], "scale": [40, 12, 1],
                 "components": [{"type": "MeshFilter", "mesh": "box"}, {"type": "MeshRenderer", "material": "garage_wall"}]},
                {"name": "Side Wall 2", "position": [0, 6, -16], "scale": [40, 12, 1],
                 "components": [{"type": "MeshFilter", "mesh": "box"}, {"type": "MeshRenderer", "material": "garage_wall"}]},
            ]},
            {"name": "Display Spot", "position": [0, 0.32, 0]},
            {"name": "Garage Cars", "rotation": [0, 35, 0], "children": [display_car(i, cars[i]) for i in range(10)]},
            {"name": "Camera Pivot", "position": [0, 0.3, 0], "rotation": [0, 0, 0],
             "components": [{"type": "CameraRotator"}],
             "children": [{"name": "Main Camera", "tag": "MainCamera", "position": [-11.5, 2.6, 0], "rotation": [11, 90, 0],
                           "components": [{"type": "Camera", "fieldOfView": 38, "farClipPlane": 200}, {"type": "AudioListener"}]}]},
            {"name": "Rim Shop", "components": [{
                "type": "RimColorChange", "_Colors": RIM_PAINTS, "_Material": "rim",
                "bluePrints": [{"Name": f"rimPaint{j}", "Index": j, "Price": p} for j, p in enumerate(RIM_PRICES)],
                "BuyButton": f"{UI}/Rim Paint View/Buy", "Currency": f"{UI}/Rim Paint View/Label",
                "lockMarks": [f"{UI}/Rim Paint View/Swatches/Swatch {j}/Lock" for j in range(len(RIM_PRICES))]}]},
            {"name": "Menu", "components": [
                {"type": "AudioSource", "clip": "click", "playOnAwake": False},
                {"type": "Manager", "checkActive": f"{UI}/Main Panel", "QuitConfirm": f"{UI}/Quit Panel",
                 "mute": f"{UI}/Main Panel/Mute/Muted", "quitRectAnime": f"{UI}/Quit Panel", "panelCloseClip": "panel_close",
                 "panelOpenClip": "panel_open", "mat": "stripe", "RewardPanel": f"{UI}/Promo Panel"}]},
            {"name": "Rewards", "components": [{"type": "RewardPlayer", "welcomerect": f"{UI}/Welcome Panel"}]},
            {"name": "Share", "components": [{
                "type": "Share", "mutePlacement": f"{UI}/Main Panel/Mute", "rewardbtn": f"{UI}/Main Panel/Share Popup/Collect",
                "Sharedpopup": f"{UI}/Main Panel/Share Popup"}]},
            holder(VIEWS, [f"{UI}/Body Paint View"], [f"{UI}/Main Panel"]),
            holder("Drive Switch", [f"{UI}/Drive Panel"], [f"{UI}/Main Panel"]),
            holder("Level Switch", [f"{UI}/Level Panel"], [f"{UI}/Main Panel"]),
            holder("Settings Switch", [f"{UI}/Settings Panel"], [f"{UI}/Main Panel"]),
            {"name": "UI", "components": [fill(), {"type": "Canvas", "sortOrder": 10}], "children": [safe, loading]},
            {"name": "Garage", "components": [
                {
                    "type": "carSelection",
                    "carposition": "Display Spot",
                    "Cars": [f"Garage Cars/Car {i}" for i in range(10)],
                    "carStats": [f"{UI}/Main Panel/Stats {i}" for i in range(10)],
                    "colorUI": [f"{UI}/Body Paint View/Body Paints {i}" for i in range(10)],
                    "BuyButton": f"{UI}/Main Panel/Buy",
                    "Drive": f"{UI}/Main Panel/Drive",
                    "Currency": f"{UI}/Balance/Amount",
                    "carBluePrints": [{"Name": f"car{i}Owned", "Index": i, "Price": p} for i, p in enumerate(CAR_PRICES)],
                    "loadingScreen": "UI/Loading",
                    "Adsbuttons": [f"{UI}/Main Panel/Test Drive", f"{UI}/Main Panel/Gift", f"{UI}/Main Panel/Watch Three"],
                    "checknetworktxt": f"{UI}/Main Panel/Test Drive/Label",
                    "rewardPanel": f"{UI}/Gift Panel",
                    "watch3AdsButton": f"{UI}/Main Panel/Watch Three",
                },
                {"type": "Watch3Ads", "adsleftData": "watch3AdsLeft", "numberofadstxt": f"{UI}/Main Panel/Watch Three/Count"},
            ]},
        ]
    }
    # The rim view's holder is the Views one: it shows the rim view in place of the body view.
    scene["objects"][[o["name"] for o in scene["objects"]].index(VIEWS)]["components"][0]["rimPaintObject"] = [f"{UI}/Rim Paint View"]

    header = ("// The garage (\"Main Menu\"), where the game starts: the ten display cars on a turntable, their stats, paint\n"
              "// shops, next/previous, buy and drive, the advert offers, settings, level select and the one-off rewards.\n"
              "// Made by scripts/garage_scene.py from the car templates; edit the script and run it again.\n")
    out = ASSETS / "scenes" / "main_menu.json"
    out.write_text(header + dump(scene) + "\n")


if __name__ == "__main__":
    main()
