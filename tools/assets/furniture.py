"""Furniture of the rooms. Every piece stands on y=0 with its front towards +z, origin at
the floor under its centre; doors and drawers are separate nodes with their pivots where
they hinge or slide."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import Part, clip, euler, empty, hints, material, model, pal, run_all, smooth  # noqa: E402


def legs(p, w, d, h, r, m, inset=0.05, turned=False):
    for sx in (1, -1):
        for sz in (1, -1):
            x, z = sx * (w / 2 - inset), sz * (d / 2 - inset)
            if turned:
                p.cyl((x, h / 2, z), r, h, m, seg=10, r2=r * 0.7)
                p.sphere((x, h * 0.7, z), r * 1.4, m, seg=10, rings=6)
            else:
                p.box((x, h / 2, z), (2 * r, h, 2 * r), m, bevel=0.005)


@model("bed")
def bed():
    """Hagwen's double bed: high enough to hide under."""
    wood = pal("walnut")
    p = Part("Bed")
    W, L = 1.5, 2.05
    legs(p, W, L, 0.35, 0.04, wood, inset=0.04)
    p.box((0, 0.38, 0), (W, 0.08, L), wood, bevel=0.01)
    p.box((0, 0.55, 0), (W - 0.06, 0.24, L - 0.1), pal("linen"), bevel=0.05)
    p.box((0, 0.68, 0.18), (W - 0.02, 0.06, L * 0.72), pal("fabric_red"), bevel=0.03)
    for x in (-0.35, 0.35):
        p.box((x, 0.72, -L / 2 + 0.3), (0.55, 0.14, 0.35), pal("linen"), bevel=0.06)
    p.box((0, 0.75, -L / 2 + 0.03), (W + 0.06, 1.5, 0.06), wood, bevel=0.015)  # headboard
    p.box((0, 1.22, -L / 2 + 0.07), (W - 0.2, 0.5, 0.02), pal("oak"), bevel=0.01)
    p.box((0, 0.4, L / 2 - 0.03), (W + 0.06, 0.8, 0.06), wood, bevel=0.015)
    for x in (-W / 2, W / 2):
        p.sphere((x, 1.54, -L / 2 + 0.03), 0.05, wood, seg=10, rings=6)
    ob = p.build()
    smooth(ob, 30)
    hints(ob, collider="mesh", static=True)


@model("bed_child")
def bed_child():
    wood = pal("painted_wood")
    p = Part("ChildBed")
    W, L = 0.9, 1.7
    legs(p, W, L, 0.3, 0.035, wood)
    p.box((0, 0.33, 0), (W, 0.06, L), wood, bevel=0.01)
    p.box((0, 0.46, 0), (W - 0.06, 0.2, L - 0.08), pal("linen"), bevel=0.04)
    p.box((0, 0.57, 0.15), (W - 0.02, 0.05, L * 0.7), pal("fabric_blue"), bevel=0.02)
    p.box((0, 0.6, -L / 2 + 0.25), (0.5, 0.12, 0.3), pal("linen"), bevel=0.05)
    for z, h in ((-L / 2 + 0.03, 1.0), (L / 2 - 0.03, 0.75)):
        p.box((0, h / 2, z), (W + 0.05, h, 0.05), wood, bevel=0.01)
    for i in range(7):  # side rail against falling out
        p.box((W / 2, 0.75, -0.6 + i * 0.2), (0.03, 0.35, 0.03), wood)
    p.box((W / 2, 0.93, 0), (0.04, 0.04, 1.3), wood)
    ob = p.build()
    smooth(ob, 30)
    hints(ob, collider="mesh", static=True)


@model("wardrobe")
def wardrobe():
    """Two doors, "DoorL" and "DoorR", hinged at the outer edges; the pistol lies at "ItemPoint"."""
    wood = pal("walnut")
    W, H, D = 1.2, 2.05, 0.6
    p = Part("Wardrobe")
    t = 0.025
    p.box((0, H / 2, -D / 2 + t / 2), (W, H, t), wood)
    for s in (1, -1):
        p.box((s * (W / 2 - t / 2), H / 2, 0), (t, H, D), wood, bevel=0.005)
    p.box((0, H - 0.03, 0.01), (W + 0.06, 0.06, D + 0.04), wood, bevel=0.012)
    p.box((0, 0.06, 0), (W, 0.12, D), wood, bevel=0.005)
    p.box((0, 1.4, 0), (W - 2 * t, 0.02, D - 0.04), pal("oak"))
    p.beam((-W / 2 + t, 1.3, 0), (W / 2 - t, 1.3, 0), 0.012, pal("brass"))
    for s in (1, -1):
        p.sphere((s * (W / 2 - 0.05), 0.0, D / 2 - 0.05), 0.04, wood, seg=8, rings=5)
    ob = p.build()
    smooth(ob, 30)
    # Its own triangles, not its bounds: the probe must see and reach what lies inside.
    hints(ob, collider="mesh", static=True)
    empty("ItemPoint", (0.2, 1.43, 0.0), parent=ob, size=0.1)
    dw = W / 2 - 0.01
    for name, s in (("DoorL", 1), ("DoorR", -1)):
        d = Part(name)
        hx = s * (W / 2)
        cx = hx - s * dw / 2
        d.box((cx, 1.05, D / 2 + 0.01), (dw, 1.86, 0.022), wood, bevel=0.004)
        d.box((cx, 1.25, D / 2 + 0.024), (dw - 0.14, 1.1, 0.008), pal("mirror") if s > 0 else pal("oak"), bevel=0.003)
        d.box((cx, 0.45, D / 2 + 0.024), (dw - 0.14, 0.45, 0.008), pal("oak"), bevel=0.003)
        d.cyl((hx - s * (dw - 0.05), 1.05, D / 2 + 0.035), 0.012, 0.03, pal("brass"), axis="z", seg=8)
        dob = d.build(parent=ob, origin=(hx, 0, D / 2 + 0.01))
        hints(dob, collider="box", layer="Interactable")


@model("desk")
def desk():
    """The study desk; "Drawer" slides out along +z (origin at its front face)."""
    wood = pal("oak")
    W, H, D = 1.3, 0.76, 0.65
    p = Part("Desk")
    p.box((0, H - 0.02, 0), (W, 0.04, D), wood, bevel=0.008)
    p.box((0, H - 0.021, 0), (W - 0.2, 0.043, D - 0.2), pal("leather"))
    for s in (1, -1):  # pedestals
        p.box((s * (W / 2 - 0.2), (H - 0.04) / 2, 0), (0.4, H - 0.04, D - 0.04), wood, bevel=0.006)
        for i in range(3):
            p.box((s * (W / 2 - 0.2), 0.12 + i * 0.22, D / 2 - 0.01), (0.36, 0.19, 0.02), pal("walnut"), bevel=0.004)
            p.cyl((s * (W / 2 - 0.2), 0.12 + i * 0.22, D / 2 + 0.01), 0.012, 0.02, pal("brass"), axis="z", seg=8)
    p.box((0, H - 0.06, 0), (W - 0.82, 0.04, D - 0.06), wood)  # drawer runner
    p.box((0, H / 2, -D / 2 + 0.02), (W - 0.8, H - 0.1, 0.02), wood)
    ob = p.build()
    smooth(ob, 30)
    hints(ob, collider="box", static=True)
    dr = Part("Drawer")
    dwid, dh, dd = W - 0.84, 0.1, D - 0.1
    z0 = D / 2
    dr.box((0, H - 0.12, z0 - 0.01), (dwid + 0.02, 0.12, 0.02), pal("walnut"), bevel=0.004)
    dr.box((0, H - 0.17, z0 - dd / 2), (dwid, 0.01, dd), pal("pine"))
    for s in (1, -1):
        dr.box((s * dwid / 2, H - 0.13, z0 - dd / 2), (0.012, 0.08, dd), pal("pine"))
    dr.box((0, H - 0.13, z0 - dd), (dwid, 0.08, 0.012), pal("pine"))
    dr.beam((-0.06, H - 0.12, z0 + 0.03), (0.06, H - 0.12, z0 + 0.03), 0.008, pal("brass"))
    for x in (-0.06, 0.06):
        dr.beam((x, H - 0.12, z0), (x, H - 0.12, z0 + 0.03), 0.006, pal("brass"))
    dob = dr.build(parent=ob, origin=(0, H - 0.12, z0))
    smooth(dob, 30)
    hints(dob, collider="box", layer="Interactable")
    empty("DrawerContents", (0, H - 0.16, z0 - 0.25), parent=dob, size=0.05)


@model("chair")
def chair():
    wood = pal("walnut")
    p = Part("Chair")
    S, H = 0.44, 0.46
    legs(p, S, S, H, 0.02, wood, inset=0.03, turned=True)
    p.box((0, H, 0), (S, 0.04, S), wood, bevel=0.008)
    p.box((0, H + 0.03, 0.01), (S - 0.06, 0.03, S - 0.08), pal("fabric_red"), bevel=0.01)
    for x in (-S / 2 + 0.03, S / 2 - 0.03):
        p.box((x, H + 0.25, -S / 2 + 0.03), (0.035, 0.5, 0.035), wood, bevel=0.005)
    for y in (H + 0.3, H + 0.46):
        p.box((0, y, -S / 2 + 0.03), (S - 0.04, 0.06, 0.025), wood, bevel=0.005)
    for x in (-0.08, 0.0, 0.08):
        p.box((x, H + 0.2, -S / 2 + 0.03), (0.025, 0.2, 0.018), wood)
    ob = p.build()
    smooth(ob, 30)
    hints(ob, collider="box")


def table(name, W, D, H, wood, cloth=None):
    p = Part(name)
    legs(p, W, D, H - 0.04, 0.03, wood, inset=0.08, turned=True)
    p.box((0, H - 0.02, 0), (W, 0.04, D), wood, bevel=0.01)
    p.box((0, H - 0.09, 0), (W - 0.2, 0.1, D - 0.2), wood)
    if cloth:
        p.box((0, H + 0.002, 0), (W * 0.6, 0.004, D + 0.1), cloth)
        p.box((0, H - 0.06, D / 2 + 0.05), (W * 0.6, 0.12, 0.004), cloth)
        p.box((0, H - 0.06, -D / 2 - 0.05), (W * 0.6, 0.12, 0.004), cloth)
    ob = p.build()
    smooth(ob, 30)
    hints(ob, collider="box", static=True)


@model("table_dining")
def table_dining():
    table("DiningTable", 2.0, 0.95, 0.76, pal("walnut"), cloth=pal("linen"))


@model("table_kitchen")
def table_kitchen():
    table("KitchenTable", 1.2, 0.8, 0.78, pal("pine"))


@model("table_side")
def table_side():
    table("SideTable", 0.5, 0.45, 0.65, pal("oak"))


def books(p, x0, x1, y, z, depth, rng_seed):
    import numpy as np
    rng = np.random.default_rng(rng_seed)
    cols = ["fabric_red", "fabric_blue", "fabric_green", "leather", "paper"]
    x = x0
    while x < x1 - 0.05:
        w = 0.02 + rng.random() * 0.035
        h = 0.18 + rng.random() * 0.1
        lean = rng.random() < 0.08
        p.box((x + w / 2, y + h / 2, z), (w, h, depth * (0.7 + 0.3 * rng.random())), pal(cols[int(rng.random() * 5)]),
              rot=8 if lean else 0)
        x += w + 0.002


@model("shelf")
def shelf():
    """A bookcase, full."""
    wood = pal("oak")
    W, H, D = 1.0, 1.9, 0.32
    p = Part("Bookcase")
    t = 0.025
    p.box((0, H / 2, -D / 2 + 0.01), (W, H, 0.02), wood)
    for s in (1, -1):
        p.box((s * (W / 2 - t / 2), H / 2, 0), (t, H, D), wood, bevel=0.005)
    for i in range(6):
        y = 0.05 + i * 0.36
        p.box((0, y, 0), (W - 2 * t, t, D - 0.02), wood, bevel=0.004)
        if 0 < i < 5:
            books(p, -W / 2 + t, W / 2 - t, y + t / 2, 0.0, D - 0.06, 100 + i)
    p.box((0, H, 0.01), (W + 0.04, 0.04, D + 0.03), wood, bevel=0.01)
    ob = p.build()
    hints(ob, collider="box", static=True)


@model("armchair")
def armchair():
    f = pal("fabric_green")
    p = Part("Armchair")
    legs(p, 0.8, 0.8, 0.12, 0.03, pal("walnut"), turned=True)
    p.box((0, 0.28, 0.02), (0.8, 0.28, 0.78), f, bevel=0.06)
    p.box((0, 0.46, 0.06), (0.58, 0.12, 0.62), f, bevel=0.05)
    p.box((0, 0.72, -0.32), (0.8, 0.8, 0.18), f, bevel=0.07)
    for s in (1, -1):
        p.box((s * 0.34, 0.52, 0.02), (0.14, 0.36, 0.78), f, bevel=0.05)
    ob = p.build()
    smooth(ob, 45)
    hints(ob, collider="box", static=True)


@model("clock_grandfather", anims=True)
def clock():
    """The hall clock: "Pendulum" swings (clip "Swing", one second each way), hands separate."""
    wood = pal("walnut")
    p = Part("GrandfatherClock")
    p.box((0, 0.15, 0), (0.55, 0.3, 0.35), wood, bevel=0.015)
    p.box((0, 0.95, 0), (0.42, 1.3, 0.26), wood, bevel=0.01)
    p.box((0, 0.95, 0.131), (0.26, 1.0, 0.01), pal("glass"))
    p.box((0, 1.85, 0), (0.5, 0.5, 0.3), wood, bevel=0.015)
    p.box((0, 2.14, 0), (0.56, 0.08, 0.34), wood, bevel=0.015)
    p.cyl((0, 2.22, 0), 0.12, 0.3, wood, axis="z", seg=16)
    p.cyl((0, 1.85, 0.151), 0.19, 0.005, pal("brass"), axis="z", seg=24)
    p.cyl((0, 1.85, 0.155), 0.17, 0.004, pal("paper"), axis="z", seg=24)
    for i in range(12):
        a = i * math.pi / 6
        p.box((0.145 * math.sin(a), 1.85 + 0.145 * math.cos(a), 0.158), (0.012, 0.03 if i % 3 == 0 else 0.015, 0.002),
              pal("black_metal"), rot=0)
    ob = p.build()
    smooth(ob, 30)
    hints(ob, collider="box", static=True)
    for name, L, w, ang in (("HandHour", 0.09, 0.012, 60), ("HandMinute", 0.14, 0.008, -100)):
        h = Part(name)
        h.box((0, 1.85 + L / 2, 0.161), (w, L, 0.002), pal("black_metal"))
        hob = h.build(parent=ob, origin=(0, 1.85, 0.161))
        hob.rotation_euler = euler(z=-math.radians(ang))
    pd = Part("Pendulum")
    pd.box((0, 1.2, 0.08), (0.012, 0.7, 0.005), pal("brass"))
    pd.cyl((0, 0.82, 0.08), 0.07, 0.015, pal("brass"), axis="z", seg=20)
    pob = pd.build(parent=ob, origin=(0, 1.55, 0.08))
    smooth(pob)
    a = math.radians(7)
    clip(pob, "Swing", [(0, euler(z=-a)), (24, euler(z=a)), (48, euler(z=-a))], interp="BEZIER")


def painting(name, tex, W, H):
    p = Part(name)
    gold = pal("brass")
    fw = 0.07
    for (x, y, sx, sy) in ((0, H / 2 - fw / 2, W, fw), (0, -H / 2 + fw / 2, W, fw),
                           (-W / 2 + fw / 2, 0, fw, H), (W / 2 - fw / 2, 0, fw, H)):
        p.box((x, y + 0.0, 0.025), (sx, sy, 0.05), gold, bevel=0.012)
    canvas = material(name + "_canvas", (0.4, 0.35, 0.3), rough=0.7, tex=tex, size=256, seed=len(name))
    p.box((0, 0, 0.012), (W - 2 * fw + 0.01, H - 2 * fw + 0.01, 0.01), canvas, fit=True)
    ob = p.build()
    hints(ob, collider="none", static=True)


@model("painting_portrait")
def painting_portrait():
    """Hangs by its back centre (origin), facing +z."""
    painting("Portrait", "portrait", 0.6, 0.8)


@model("painting_landscape")
def painting_landscape():
    painting("Landscape", "landscape", 1.0, 0.7)


@model("toy_horse", anims=True)
def toy_horse():
    """The nursery's rocking horse; "Horse" rocks about its rockers (clip "Rock")."""
    paint, wood = pal("horse_paint"), pal("walnut")
    root = Part("ToyHorseBase")
    root.box((0, 0.01, 0), (0.5, 0.02, 0.02), wood)  # a worn spot on the floor where it rocks
    rob = root.build()
    hints(rob, collider="none", static=True)
    p = Part("Horse")
    R = 1.2  # rocker radius, centre above the floor
    for s in (1, -1):
        prev = None
        for i in range(11):
            a = math.radians(-28 + i * 5.6)
            pt = (s * 0.2, R - R * math.cos(a) + 0.03, R * math.sin(a))
            if prev:
                p.bar(prev, pt, 0.04, 0.05, wood)
            prev = pt
    for sz in (1, -1):
        p.bar((0.2, 0.08, sz * 0.3), (-0.2, 0.08, sz * 0.3), 0.04, 0.04, wood)
        for sx in (1, -1):
            p.beam((sx * 0.2, 0.07, sz * 0.3), (sx * 0.1, 0.48, sz * 0.22), 0.03, paint, r1=0.025, seg=8)
    p.box((0, 0.58, 0), (0.24, 0.24, 0.62), paint, bevel=0.08)
    p.beam((0, 0.62, 0.25), (0, 0.92, 0.42), 0.09, paint, r1=0.07, seg=10)
    p.box((0, 0.95, 0.5), (0.14, 0.16, 0.3), paint, bevel=0.05)
    for s in (1, -1):
        p.sphere((s * 0.072, 0.98, 0.55), 0.018, pal("black_metal"), seg=8, rings=5)
        p.beam((s * 0.04, 1.03, 0.4), (s * 0.04, 1.11, 0.38), 0.02, paint, r1=0.004, seg=6)
    p.box((0, 0.82, 0.33), (0.05, 0.3, 0.25), pal("black_metal"), bevel=0.02)  # mane
    p.box((0, 0.71, -0.02), (0.26, 0.03, 0.26), pal("red_paint"), bevel=0.01)  # saddle
    p.beam((0, 0.6, -0.3), (0, 0.35, -0.42), 0.04, pal("black_metal"), r1=0.015, seg=6)  # tail
    p.beam((-0.13, 0.97, 0.42), (0.13, 0.97, 0.42), 0.012, pal("brass"), seg=6)  # handles
    ob = p.build(parent=rob, origin=(0, 0.03, 0))
    smooth(ob, 35)
    hints(ob, collider="box", layer="Interactable")
    # rock about the rockers' centre of curvature (approximated at its contact point)
    a = math.radians(9)
    clip(ob, "Rock", [(0, euler(x=a)), (18, euler(x=-a)), (36, euler(x=a))], interp="BEZIER")


run_all([bed, bed_child, wardrobe, desk, chair, table_dining, table_kitchen, table_side, shelf, armchair, clock,
         painting_portrait, painting_landscape, toy_horse])
