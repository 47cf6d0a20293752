"""Kitchen, bathroom and cellar fittings, the hall's chime, the jaw trap, and the lamps. Front towards +z, standing on y=0.
Taps are separate nodes "Tap1" (hot) and "Tap2" (cold) with "Spout1"/"Spout2" markers where
the water comes out."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import Part, clip, euler, empty, hints, light, model, pal, run_all, smooth  # noqa: E402


def cabinets(p, W, D=0.6, H=0.9, doors=2, top="oak"):
    body = pal("painted_wood")
    p.box((0, 0.05, -0.03), (W, 0.1, D - 0.06), pal("black_metal"))
    p.box((0, (H - 0.04) / 2 + 0.05, 0), (W, H - 0.09, D - 0.02), body, bevel=0.005)
    p.box((0, H - 0.02, 0.01), (W + 0.02, 0.04, D + 0.02), pal(top), bevel=0.006)
    dw = (W - 0.02) / doors
    for i in range(doors):
        x = -W / 2 + 0.01 + dw * (i + 0.5)
        p.box((x, 0.47, D / 2), (dw - 0.015, 0.66, 0.02), body, bevel=0.006)
        p.box((x, 0.47, D / 2 + 0.011), (dw - 0.12, 0.5, 0.004), pal("enamel_green"), bevel=0.002)
        p.box((x, H - 0.12, D / 2), (dw - 0.015, 0.1, 0.02), body, bevel=0.006)
        p.beam((x - 0.05, H - 0.12, D / 2 + 0.025), (x + 0.05, H - 0.12, D / 2 + 0.025), 0.006, pal("chrome"))


def tap(name, pos, head, parent):
    x, y, z = pos
    t = Part(name)
    t.cyl((x, y + 0.04, z), 0.012, 0.08, pal("chrome"), seg=10)
    t.beam((x, y + 0.08, z), (x, y + 0.1, z + 0.1), 0.01, pal("chrome"), seg=8)
    t.beam((x, y + 0.1, z + 0.1), (x, y + 0.07, z + 0.12), 0.01, pal("chrome"), seg=8)
    for i in range(4):
        a = i * math.pi / 2
        t.beam((x, y + 0.1, z), (x + 0.03 * math.cos(a), y + 0.1, z + 0.03 * math.sin(a)), 0.006, pal("chrome"), seg=6)
    t.sphere((x, y + 0.1, z), 0.014, pal(head), seg=8, rings=5)
    ob = t.build(parent=parent, origin=(x, y, z))
    smooth(ob)
    hints(ob, collider="box", layer="Interactable")
    empty(name.replace("Tap", "Spout"), (x, y + 0.065, z + 0.12), parent=ob, size=0.03)


@model("kitchen_counter")
def kitchen_counter():
    p = Part("KitchenCounter")
    cabinets(p, 2.0, doors=4)
    ob = p.build()
    hints(ob, collider="box", static=True)


@model("kitchen_sink")
def kitchen_sink():
    p = Part("KitchenSink")
    cabinets(p, 1.2, doors=2)
    p.box((0, 0.82, 0.02), (0.6, 0.16, 0.42), pal("enamel"), bevel=0.02)
    p.box((0, 0.855, 0.02), (0.54, 0.1, 0.36), pal("steel"))
    p.box((0, 0.905, -0.2), (0.4, 0.1, 0.06), pal("enamel"), bevel=0.01)
    ob = p.build()
    hints(ob, collider="box", static=True)
    tap("Tap1", (-0.12, 0.92, -0.2), "item_red", ob)
    tap("Tap2", (0.12, 0.92, -0.2), "ceramic_blue", ob)


@model("stove")
def stove():
    """An old enamel cooker: four rings, an oven door, knobs."""
    en = pal("enamel")
    p = Part("Stove")
    p.box((0, 0.45, 0), (0.7, 0.9, 0.6), en, bevel=0.02)
    p.box((0, 0.905, 0), (0.68, 0.01, 0.58), pal("black_metal"))
    for x in (-0.17, 0.17):
        for z in (-0.13, 0.13):
            p.cyl((x, 0.915, z), 0.1, 0.012, pal("cast_iron"), seg=16)
            p.torus((x, 0.922, z), 0.07, 0.006, pal("black_metal"), seg=14, seg2=4)
    p.box((0, 1.05, -0.28), (0.7, 0.3, 0.04), en, bevel=0.01)  # splash back
    p.box((0, 0.45, 0.301), (0.58, 0.5, 0.01), pal("black_metal"), bevel=0.004)
    p.box((0, 0.5, 0.306), (0.3, 0.14, 0.004), pal("glass"))
    p.beam((-0.22, 0.74, 0.33), (0.22, 0.74, 0.33), 0.01, pal("chrome"))
    for i in range(5):
        p.cyl((-0.24 + i * 0.12, 0.83, 0.31), 0.02, 0.025, pal("plastic_black"), axis="z", seg=10)
    p.box((0, 0.08, 0.29), (0.7, 0.12, 0.03), pal("black_metal"))
    ob = p.build()
    smooth(ob, 30)
    hints(ob, collider="box", static=True)


@model("bathtub")
def bathtub():
    en = pal("enamel")
    p = Part("Bathtub")
    L, W = 1.65, 0.75
    p.box((0, 0.42, 0), (W, 0.44, L), en, bevel=0.12)
    p.box((0, 0.56, 0), (W - 0.1, 0.3, L - 0.12), pal("ceramic"), bevel=0.08)
    p.box((0, 0.66, 0), (W + 0.04, 0.04, L + 0.04), en, bevel=0.02)
    for sx in (1, -1):
        for sz in (1, -1):
            p.sphere((sx * 0.28, 0.1, sz * 0.65), 0.07, pal("brass"), seg=8, rings=6, scale=(1, 1.5, 1))
    p.cyl((0, 0.35, 0.7), 0.02, 0.01, pal("chrome"), seg=8)
    ob = p.build()
    smooth(ob, 40)
    hints(ob, collider="mesh", static=True)
    tap("Tap1", (-0.12, 0.68, -0.78), "item_red", ob)
    tap("Tap2", (0.12, 0.68, -0.78), "ceramic_blue", ob)


@model("sink")
def sink():
    p = Part("Sink")
    c = pal("ceramic")
    p.cyl((0, 0.4, -0.1), 0.08, 0.8, c, seg=12, r2=0.06)
    p.box((0, 0.82, 0), (0.58, 0.14, 0.45), c, bevel=0.05)
    p.box((0, 0.85, 0.02), (0.46, 0.1, 0.32), pal("enamel"), bevel=0.03)
    p.box((0, 1.35, -0.22), (0.45, 0.6, 0.02), pal("mirror"), bevel=0.005)
    p.box((0, 1.35, -0.225), (0.5, 0.65, 0.015), pal("walnut"), bevel=0.005)
    ob = p.build()
    smooth(ob, 40)
    hints(ob, collider="box", static=True)
    tap("Tap1", (-0.14, 0.89, -0.17), "item_red", ob)
    tap("Tap2", (0.14, 0.89, -0.17), "ceramic_blue", ob)


@model("boiler")
def boiler():
    p = Part("Boiler")
    iron = pal("cast_iron")
    p.cyl((0, 0.95, 0), 0.45, 1.7, iron, seg=20)
    p.cyl((0, 1.82, 0), 0.38, 0.06, iron, seg=20)
    for y in (0.3, 0.95, 1.6):
        p.torus((0, y, 0), 0.455, 0.015, pal("rust"), seg=20, seg2=4)
    p.box((0, 0.35, 0.42), (0.3, 0.25, 0.1), pal("black_metal"), bevel=0.01)
    p.box((0, 0.35, 0.475), (0.16, 0.08, 0.01), pal("item_orange"))  # the pilot flame behind its window
    p.cyl((0.2, 1.3, 0.44), 0.06, 0.03, pal("brass"), axis="z", seg=14)
    p.cyl((0.2, 1.3, 0.457), 0.05, 0.005, pal("paper"), axis="z", seg=14)
    for x, z in ((0.25, -0.3), (-0.25, -0.3)):
        p.beam((x, 1.5, z), (x, 2.6, z), 0.04, pal("copper"))
        p.beam((x, 1.2, z), (x, 1.2, z - 0.4), 0.04, pal("copper"))
    p.beam((0, 1.85, 0), (0, 2.6, 0), 0.09, pal("rust"))  # flue
    p.cyl((-0.2, 1.0, 0.45), 0.04, 0.06, pal("red_paint"), axis="z", seg=10)
    ob = p.build()
    smooth(ob, 30)
    hints(ob, collider="convex", static=True)
    light("PilotGlow", (0, 0.35, 0.6), color=(1.0, 0.5, 0.15), watts=3.0, radius=2.0, parent=ob)


@model("shelf_storeroom")
def shelf_storeroom():
    """A steel rack of jars and crates; "ItemPoint" on the middle shelf (the handle's place)."""
    import numpy as np
    rng = np.random.default_rng(21)
    p = Part("StoreShelf")
    W, H, D = 1.5, 2.0, 0.5
    for sx in (1, -1):
        for sz in (1, -1):
            p.box((sx * (W / 2 - 0.02), H / 2, sz * (D / 2 - 0.02)), (0.035, H, 0.035), pal("rust"))
    for i in range(4):
        y = 0.15 + i * 0.58
        p.box((0, y, 0), (W, 0.02, D), pal("rust"))
        x = -W / 2 + 0.1
        while x < W / 2 - 0.15 and i < 3:
            k = rng.random()
            if k < 0.4:
                h = 0.15 + rng.random() * 0.1
                p.cyl((x + 0.05, y + 0.01 + h / 2, rng.uniform(-0.1, 0.1)), 0.05, h, pal("glass_green"), seg=10)
                p.cyl((x + 0.05, y + 0.01 + h + 0.01, 0), 0.052, 0.02, pal("rust"), seg=10)
                x += 0.13
            elif k < 0.8:
                s = 0.25 + rng.random() * 0.1
                p.box((x + s / 2, y + 0.01 + s * 0.35, 0), (s, s * 0.7, D * 0.8), pal("pine"), bevel=0.006)
                x += s + 0.04
            else:
                x += 0.2
    ob = p.build()
    hints(ob, collider="box", static=True)
    empty("ItemPoint", (0.55, 0.75, 0.0), parent=ob, size=0.1)


def lamp_light(ob, pos, watts, radius):
    light("Light", pos, watts=watts, radius=radius, parent=ob)


@model("lamp_ceiling", lights=True)
def lamp_ceiling():
    """Hangs from its origin at the ceiling."""
    p = Part("CeilingLamp")
    p.cyl((0, -0.02, 0), 0.06, 0.04, pal("brass"), seg=12)
    p.cyl((0, -0.3, 0), 0.004, 0.5, pal("black_metal"), seg=4)
    p.cyl((0, -0.62, 0), 0.22, 0.16, pal("fabric_red"), r2=0.08, seg=16, caps=False)
    p.sphere((0, -0.66, 0), 0.04, pal("lamp_glow"), seg=10, rings=6)
    ob = p.build()
    smooth(ob)
    hints(ob, collider="none", static=True)
    lamp_light(ob, (0, -0.7, 0), 20.0, 5.0)


@model("lamp_table", lights=True)
def lamp_table():
    p = Part("TableLamp")
    p.cyl((0, 0.02, 0), 0.08, 0.04, pal("brass"), seg=14)
    p.cyl((0, 0.2, 0), 0.012, 0.34, pal("brass"), seg=8)
    p.cyl((0, 0.42, 0), 0.16, 0.2, pal("linen"), r2=0.09, seg=16, caps=False)
    p.sphere((0, 0.38, 0), 0.035, pal("lamp_glow"), seg=10, rings=6)
    ob = p.build()
    smooth(ob)
    hints(ob, collider="box")
    lamp_light(ob, (0, 0.38, 0), 8.0, 3.5)


@model("lamp_wall", lights=True)
def lamp_wall():
    """A sconce on the wall behind its origin, facing +z."""
    p = Part("WallLamp")
    p.box((0, 0, 0.01), (0.1, 0.16, 0.02), pal("brass"), bevel=0.005)
    p.beam((0, 0, 0.02), (0, 0.05, 0.15), 0.01, pal("brass"))
    p.cyl((0, 0.1, 0.15), 0.08, 0.12, pal("glass_green"), r2=0.05, seg=14, caps=False)
    p.sphere((0, 0.08, 0.15), 0.03, pal("lamp_glow"), seg=10, rings=6)
    ob = p.build()
    smooth(ob)
    hints(ob, collider="none", static=True)
    lamp_light(ob, (0, 0.08, 0.17), 10.0, 4.0)


@model("toilet")
def toilet():
    p = Part("Toilet")
    c = pal("ceramic")
    p.cyl((0, 0.2, 0.05), 0.14, 0.4, c, r2=0.17, seg=16)
    p.cyl((0, 0.41, 0.1), 0.2, 0.04, pal("walnut"), seg=18)  # wooden seat
    p.box((0, 0.6, -0.2), (0.42, 0.4, 0.18), c, bevel=0.03)
    p.box((0, 0.81, -0.2), (0.45, 0.03, 0.2), c, bevel=0.01)
    p.beam((0.18, 0.72, -0.1), (0.26, 0.72, -0.1), 0.01, pal("chrome"))
    ob = p.build()
    smooth(ob, 40)
    hints(ob, collider="box", static=True)


@model("wind_chime", anims=True)
def wind_chime():
    """The hall's chime: hangs from its origin at the ceiling; "Chimes" sway (clip "Sway")."""
    p = Part("WindChime")
    p.cyl((0, -0.01, 0), 0.03, 0.02, pal("brass"), seg=10)
    p.cyl((0, -0.2, 0), 0.002, 0.38, pal("rope"), seg=4)
    ob = p.build()
    hints(ob, collider="none", static=True)
    c = Part("Chimes")
    c.torus((0, -0.4, 0), 0.1, 0.008, pal("walnut"), seg=16, seg2=4)
    for i in range(6):
        a = i * math.pi / 3
        x, z = 0.09 * math.cos(a), 0.09 * math.sin(a)
        L = 0.22 + 0.05 * (i % 3)
        c.cyl((x, -0.4 - 0.04, z), 0.0015, 0.08, pal("rope"), seg=3)
        c.cyl((x, -0.48 - L / 2, z), 0.011, L, pal("brass"), seg=8)
    c.sphere((0, -0.62, 0), 0.025, pal("walnut"), seg=8, rings=5)
    c.cyl((0, -0.78, 0), 0.0015, 0.3, pal("rope"), seg=3)  # the string to pull
    c.box((0, -0.95, 0), (0.05, 0.07, 0.005), pal("walnut"), bevel=0.003)
    cob = c.build(parent=ob, origin=(0, -0.38, 0))
    smooth(cob)
    hints(cob, collider="none", layer="Interactable")
    a = math.radians(6)
    clip(cob, "Sway", [(0, euler(x=a)), (20, euler(x=-a, z=-a / 2)), (40, euler(x=a))], interp="BEZIER")


@model("trap_bear")
def trap_bear():
    """A rusty jaw trap lying open; "JawL" and "JawR" close about their hinges along z."""
    p = Part("BearTrap")
    r = pal("rust")
    p.box((0, 0.01, 0), (0.07, 0.02, 0.42), r, bevel=0.004)
    p.torus((0, 0.012, 0), 0.16, 0.008, r, seg=20, seg2=4)
    p.box((0, 0.03, 0), (0.1, 0.012, 0.1), pal("steel"), bevel=0.003)  # the plate you step on
    for sz in (1, -1):
        p.cyl((0, 0.02, sz * 0.2), 0.02, 0.08, r, axis="x", seg=8)
    p.beam((0, 0.01, 0.2), (0.05, 0.01, 0.55), 0.004, pal("steel"), seg=4)  # chain to its stake
    ob = p.build()
    hints(ob, collider="none", static=True)
    for name, sx in (("JawL", 1), ("JawR", -1)):
        j = Part(name)
        pts = []
        for i in range(9):
            a = math.pi * i / 8
            pts.append((sx * 0.17 * math.sin(a), 0.015, -0.17 * math.cos(a)))
        for a0, b0 in zip(pts, pts[1:]):
            j.bar(a0, b0, 0.012, 0.02, r)
        for a0 in pts[1:-1]:
            j.beam(a0, (a0[0] * 0.85, a0[1] + 0.035, a0[2] * 0.85), 0.008, pal("steel"), r1=0.001, seg=4)
        jo = j.build(parent=ob, origin=(0, 0.015, 0))
        hints(jo, collider="none")


run_all([toilet, wind_chime, trap_bear, kitchen_counter, kitchen_sink, stove, bathtub, sink, boiler, shelf_storeroom, lamp_ceiling, lamp_table,
         lamp_wall])
