"""The films' world: the front of the house at night, seen from the street. A road and its
pavement, the iron railing with its gate and the opening of the drive, the front garden
with a stone path to the porch, the two-storey brick facade with the main door's opening
and a short unlit hall behind it (where the opening film ends and the on-foot ending
begins), a lamp post, and trees.

Layout (game metres): the facade's outer face at z = 9, the door opening x -0.55..0.55;
the railing along z = -4 with the gate opening x -1..1 and the drive's x 5..8; the road
z -14..-6.5. The gate ("Gate", hinged at x = -1, closed along +x) is its own node so the
scene's animator can swing it.
"""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import Part, empty, hints, material, model, pal, run_all  # noqa: E402
from garden import bare_tree, spruce  # noqa: E402

FACADE_Z = 9.0
WALL_T = 0.3
FACADE_X = (-8.0, 8.0)
STOREY = 3.2
DOOR = (-0.55, 0.55, 2.3)  # x0, x1, height
RAIL_Z = -4.0
GATE = (-1.0, 1.0)
DRIVE = (5.0, 8.0)
ROAD = (-14.0, -6.5)
PAVE = (-6.5, -4.3)
WINDOWS = [(-4.2, 0.9, False), (4.2, 0.9, True), (-4.2, 0.9 + STOREY, True), (0.0, 0.9 + STOREY, False),
           (4.2, 0.9 + STOREY, False)]  # centre x, sill height, lit
WIN_W, WIN_H = 1.3, 1.6


def mats():
    return {
        "brick": material("FrontBrick", (0.4, 0.2, 0.14), rough=0.9, tex="brick", scale=2.0, seed=21),
        "render": material("FrontPlinth", (0.42, 0.41, 0.38), rough=0.95, tex="concrete", scale=2.0, seed=22),
        "grass": material("grass", (0.1, 0.15, 0.07), rough=1.0, tex="grass", scale=3.0, seed=5),
        "gravel": material("gravel", (0.4, 0.38, 0.34), rough=1.0, tex="gravel", scale=1.5, seed=6),
        "flags": material("FrontFlags", (0.42, 0.41, 0.38), rough=0.9, tex="stone", scale=1.4, seed=23),
        "asphalt": material("FrontAsphalt", (0.12, 0.12, 0.13), rough=0.85, tex="noise", scale=2.0, seed=24,
                            c0=(0.07, 0.07, 0.08), c1=(0.17, 0.17, 0.18), base=32, octaves=3),
        "paving": material("FrontPaving", (0.38, 0.37, 0.35), rough=0.9, tex="tiles", scale=2.4, seed=25,
                           c0=(0.33, 0.32, 0.3), c1=(0.42, 0.41, 0.38), count=4, grout=(0.2, 0.2, 0.2)),
        "line": material("FrontRoadLine", (0.7, 0.68, 0.6), rough=0.8),
        "roof": material("FrontSlate", (0.12, 0.13, 0.15), rough=0.7, tex="tiles", scale=1.5, seed=26,
                         c0=(0.08, 0.09, 0.1), c1=(0.16, 0.17, 0.19), count=8, grout=(0.04, 0.04, 0.05)),
        "frame": pal("painted_wood"),
        "iron": pal("cast_iron"),
        "dark_glass": material("FrontGlassDark", (0.03, 0.04, 0.05), rough=0.1),
        "lit_glass": material("FrontGlassLit", (0.9, 0.6, 0.3), rough=0.4, emission=(0.55, 0.32, 0.12)),
        "lamp": pal("lamp_glow"),
        "hall_wall": material("FrontHallWall", (0.35, 0.3, 0.25), rough=0.9, tex="wallpaper", scale=1.0, seed=27,
                              base=(0.3, 0.26, 0.2), ink=(0.2, 0.16, 0.12)),
        "hall_floor": pal("oak"),
        "bark": material("bark", (0.15, 0.12, 0.08), rough=1.0, tex="bark", scale=1.0, seed=9),
        "needles": material("needles", (0.04, 0.09, 0.05), rough=1.0, tex="noise", scale=1.0, seed=10,
                            c0=(0.02, 0.05, 0.03), c1=(0.07, 0.14, 0.07)),
        "hedge": material("FrontHedge", (0.05, 0.1, 0.05), rough=1.0, tex="noise", scale=0.8, seed=28,
                          c0=(0.02, 0.05, 0.02), c1=(0.08, 0.15, 0.07)),
    }


def slab(p, x0, z0, x1, z1, y0, y1, mat, bevel=0.0):
    p.box(((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2), (x1 - x0, y1 - y0, z1 - z0), mat, bevel=bevel)


def ground(m):
    g = Part("Front_Ground")  # grass of the front garden and the verges round it
    for x0, z0, x1, z1 in ((-20, RAIL_Z, -0.8, FACADE_Z), (0.8, RAIL_Z, DRIVE[0], FACADE_Z),
                           (DRIVE[1], RAIL_Z, 20, FACADE_Z), (-0.8, RAIL_Z, 0.8, RAIL_Z + 0.3),
                           (-20, FACADE_Z, FACADE_X[0], 20), (FACADE_X[1], FACADE_Z, 20, 20)):
        slab(g, x0, z0, x1, z1, -0.1, 0.0, m["grass"])
    hints(g.build(), collider="mesh", static=True, nav=True)
    path = Part("Front_Path")  # flagstones from the gate to the porch
    slab(path, -0.8, RAIL_Z + 0.3, 0.8, 7.6, -0.1, 0.02, m["flags"])
    hints(path.build(), collider="mesh", static=True, nav=True)
    drive = Part("Front_Drive")
    slab(drive, DRIVE[0], RAIL_Z, DRIVE[1], FACADE_Z, -0.1, 0.01, m["gravel"])
    hints(drive.build(), collider="mesh", static=True, nav=True)
    pave = Part("Front_Pavement")
    slab(pave, -30, PAVE[0], 30, PAVE[1], -0.1, 0.12, m["paving"])
    slab(pave, -30, PAVE[1], 30, RAIL_Z, -0.1, 0.05, m["paving"])
    hints(pave.build(), collider="mesh", static=True, nav=True)
    road = Part("Front_Road")
    slab(road, -30, ROAD[0], 30, ROAD[1], -0.2, -0.02, m["asphalt"])
    for i in range(-10, 11):  # the broken centre line
        slab(road, i * 3.0 - 0.9, -10.33, i * 3.0 + 0.9, -10.17, -0.02, -0.015, m["line"])
    hints(road.build(), collider="mesh", static=True, nav=True)
    kerb = Part("Front_Kerb")
    slab(kerb, -30, PAVE[0] - 0.15, 30, PAVE[0], -0.1, 0.14, m["render"], bevel=0.02)
    hints(kerb.build(), collider="none", static=True)


def facade(m):
    f = Part("Front_Facade")
    x0, x1 = FACADE_X
    z0, z1 = FACADE_Z, FACADE_Z + WALL_T
    top = 2 * STOREY
    # the wall, cut round the door and the windows in vertical and horizontal strips
    holes = [(DOOR[0], 0.0, DOOR[1], DOOR[2])] + [(x - WIN_W / 2, y, x + WIN_W / 2, y + WIN_H) for x, y, _ in WINDOWS]
    xs = sorted({x0, x1} | {h[0] for h in holes} | {h[2] for h in holes})
    for a, b in zip(xs, xs[1:]):
        cut = sorted((h[1], h[3]) for h in holes if h[0] <= a and b <= h[2])
        y = 0.0
        for h0, h1 in cut + [(top, top)]:
            if h0 > y:
                slab(f, a, z0, b, z1, y, h0, m["brick"])
            y = max(y, h1)
    for a, b in ((x0 - 0.05, DOOR[0]), (DOOR[1], x1 + 0.05)):  # plinth, either side of the door
        slab(f, a, z0 - 0.05, b, z1, 0.0, 0.5, m["render"])
    slab(f, x0 - 0.05, z0 - 0.08, x1 + 0.05, z1, STOREY - 0.1, STOREY + 0.1, m["render"])  # string course
    for x in (x0, x1 - WALL_T):  # gable ends
        f.prism([(z0, top), (z0 + 6.0, top), (z0 + 3.0, top + 2.6)], x, x + WALL_T, m["brick"], plane="zy")
    r = Part("Front_Roof")  # two slate slopes, eaves standing out over the wall
    for prof in ([(z0 - 0.45, top - 0.32), (z0 + 3.0, top + 2.62), (z0 + 3.0, top + 2.8), (z0 - 0.45, top - 0.16)],
                 [(z0 + 6.45, top - 0.32), (z0 + 3.0, top + 2.62), (z0 + 3.0, top + 2.8), (z0 + 6.45, top - 0.16)]):
        r.prism(prof, x0 - 0.3, x1 + 0.3, m["roof"], plane="zy")
    slab(r, x0 + 2.0, z0 + 3.5, x0 + 2.7, z0 + 4.2, top + 1.5, top + 3.6, m["brick"])  # chimney
    hints(r.build(), collider="none", static=True)
    hints(f.build(), collider="mesh", static=True, nav=True)
    # window frames, sills, glass (a warm lamp behind two of them)
    w = Part("Front_Windows")
    for x, y, lit in WINDOWS:
        glass = m["lit_glass"] if lit else m["dark_glass"]
        slab(w, x - WIN_W / 2, z0 + 0.12, x + WIN_W / 2, z0 + 0.16, y, y + WIN_H, glass)
        for fx in (x - WIN_W / 2, x - 0.03, x + WIN_W / 2 - 0.06):
            slab(w, fx, z0 + 0.08, fx + 0.06, z0 + 0.2, y, y + WIN_H, m["frame"])
        for fy in (y, y + WIN_H * 0.6, y + WIN_H - 0.06):
            slab(w, x - WIN_W / 2, z0 + 0.08, x + WIN_W / 2, z0 + 0.2, fy, fy + 0.06, m["frame"])
        slab(w, x - WIN_W / 2 - 0.1, z0 - 0.1, x + WIN_W / 2 + 0.1, z0 + 0.1, y - 0.08, y, m["render"])
        slab(w, x - WIN_W / 2 - 0.08, z0 - 0.04, x + WIN_W / 2 + 0.08, z0, y + WIN_H, y + WIN_H + 0.18, m["render"])
    hints(w.build(), collider="none", static=True)
    # the porch: a step, two posts and a little roof over the door, a lamp by it
    p = Part("Front_Porch")
    slab(p, -1.6, 7.6, 1.6, z0, -0.1, 0.14, m["render"], bevel=0.02)
    slab(p, DOOR[0], z0, DOOR[1], z1, -0.1, 0.1, m["render"])  # the threshold
    for s in (-1, 1):
        slab(p, s * 1.45 - 0.09, 7.7, s * 1.45 + 0.09, 7.88, 0.14, 2.75, m["frame"])
    slab(p, -1.7, 7.5, 1.7, z0, 2.75, 2.9, m["frame"])
    slab(p, -1.8, 7.4, 1.8, z0, 2.9, 3.0, m["roof"])
    slab(p, DOOR[0] - 0.1, z0 - 0.06, DOOR[0], z1, 0.0, DOOR[2] + 0.1, m["frame"])
    slab(p, DOOR[1], z0 - 0.06, DOOR[1] + 0.1, z1, 0.0, DOOR[2] + 0.1, m["frame"])
    slab(p, DOOR[0] - 0.1, z0 - 0.06, DOOR[1] + 0.1, z1, DOOR[2], DOOR[2] + 0.1, m["frame"])
    hints(p.build(), collider="mesh", static=True, nav=True)
    lamp = Part("Front_PorchLamp")
    lamp.box((1.0, 2.2, z0 - 0.08), (0.16, 0.26, 0.16), m["iron"])
    lamp.box((1.0, 2.2, z0 - 0.08), (0.11, 0.2, 0.11), m["lamp"])
    hints(lamp.build(), collider="none", static=True)
    empty("PorchLampPoint", (1.0, 2.2, z0 - 0.35))


def hall(m):
    """The dark hall behind the door, just deep enough to walk into and out of."""
    h = Part("Front_Hall")
    z0, z1 = FACADE_Z + WALL_T, FACADE_Z + 6.0
    slab(h, -2.5, z0, 2.5, z1, -0.1, 0.02, m["hall_floor"])
    hints(h.build(), collider="mesh", static=True, nav=True)
    w = Part("Front_HallWalls")
    slab(w, -2.7, z0, -2.5, z1, 0.0, 2.9, m["hall_wall"])
    slab(w, 2.5, z0, 2.7, z1, 0.0, 2.9, m["hall_wall"])
    slab(w, -2.7, z1, 2.7, z1 + 0.2, 0.0, 2.9, m["hall_wall"])
    slab(w, -2.7, z0, 2.7, z1 + 0.2, 2.9, 3.1, m["hall_wall"])
    hints(w.build(), collider="mesh", static=True, nav=True)


def railing(m):
    """Cast-iron railings on a low wall, square posts at the gate and the drive."""
    parts = [(-20.0, GATE[0] - 0.2), (GATE[1] + 0.2, DRIVE[0] - 0.2), (DRIVE[1] + 0.2, 20.0)]
    for i, (a, b) in enumerate(parts):
        r = Part("Front_Railing_%d" % i)
        slab(r, a, RAIL_Z - 0.15, b, RAIL_Z + 0.15, 0.0, 0.45, m["render"], bevel=0.02)
        n = int((b - a) / 0.14)
        for k in range(n):
            x = a + (k + 0.5) * (b - a) / n
            r.box((x, 1.1, RAIL_Z), (0.025, 1.3, 0.025), m["iron"])
            r.cyl((x, 1.8, RAIL_Z), 0.03, 0.1, m["iron"], seg=6, r2=0.0)
        for y in (0.6, 1.6):
            slab(r, a, RAIL_Z - 0.02, b, RAIL_Z + 0.02, y, y + 0.04, m["iron"])
        hints(r.build(), collider="mesh", static=True, nav=True)
    posts = Part("Front_GatePosts")
    for x in (GATE[0] - 0.2, GATE[1], DRIVE[0] - 0.2, DRIVE[1]):
        slab(posts, x, RAIL_Z - 0.2, x + 0.2, RAIL_Z + 0.2, 0.0, 2.0, m["brick"])
        slab(posts, x - 0.03, RAIL_Z - 0.23, x + 0.23, RAIL_Z + 0.23, 2.0, 2.1, m["render"])
        posts.sphere((x + 0.1, 2.22, RAIL_Z), 0.11, m["render"], seg=10, rings=6)
    hints(posts.build(), collider="mesh", static=True, nav=True)
    # the gate: hinged on its left post, closed it runs along +x; bars and a scrolled top
    g = Part("Gate")
    w = GATE[1] - GATE[0]
    gx, gz = GATE[0], RAIL_Z
    for y in (0.15, 0.95, 1.7):
        g.box((gx + w / 2, y, gz), (w - 0.04, 0.05, 0.04), m["iron"])
    for k in range(13):
        x = gx + 0.04 + k * (w - 0.08) / 12
        g.box((x, 0.95, gz), (0.025, 1.65, 0.025), m["iron"])
        g.cyl((x, 1.83, gz), 0.03, 0.12, m["iron"], seg=6, r2=0.0)
    g.torus((gx + w / 2, 1.32, gz), 0.25, 0.015, m["iron"], axis="z", seg=20)
    hints(g.build(origin=(GATE[0], 0, RAIL_Z)), collider="none")


def lamp_post(m):
    p = Part("Front_LampPost")
    x, z = 2.6, -6.0
    p.cyl((x, 0.3, z), 0.14, 0.6, m["iron"], seg=12, r2=0.09)
    p.cyl((x, 2.4, z), 0.06, 4.2, m["iron"], seg=10, r2=0.045)
    p.beam((x, 4.4, z), (x, 4.6, z - 0.6), 0.035, m["iron"], seg=8)
    p.cyl((x, 4.45, z - 0.65), 0.2, 0.25, m["iron"], seg=8, r2=0.05)
    p.cyl((x, 4.3, z - 0.65), 0.12, 0.12, m["lamp"], seg=10)
    hints(p.build(origin=(x, 0, z)), collider="mesh", static=True, nav=True)
    empty("StreetLampPoint", (x, 4.1, z - 0.65))


def trees(m):
    rng = np.random.default_rng(31)
    spots = [(-6.5, 2.0, "spruce", 7.5), (-10.5, 5.5, "bare", 8.0), (11.0, 3.0, "spruce", 8.5),
             (-13.0, -1.0, "spruce", 6.5), (14.0, -1.5, "bare", 7.0), (-4.0, -2.6, "hedge", 1.0),
             (3.0, -2.6, "hedge", 1.0), (-15.0, 12.0, "spruce", 9.0), (13.0, 12.0, "bare", 9.0)]
    for i, (x, z, kind, h) in enumerate(spots):
        if kind == "hedge":
            p = Part("Front_Hedge_%d" % i)
            slab(p, x - 1.8, z - 0.5, x + 1.8, z + 0.5, 0.0, 1.0, m["hedge"], bevel=0.2)
            hints(p.build(origin=(x, 0, z)), collider="mesh", static=True, nav=True)
            continue
        t = Part("Front_Tree_%d" % i)
        if kind == "bare":
            t.beam((x, 0, z), (x, h * 0.55, z), 0.2, m["bark"], r1=0.1, seg=7)
        else:
            t.cyl((x, h * 0.25, z), 0.12 * h / 6, h * 0.5, m["bark"], seg=7, r2=0.06 * h / 6)
        ob = t.build(origin=(x, 0, z))
        hints(ob, collider="convex", static=True, nav=True)
        c = Part("Front_Tree_%d_Crown" % i)
        if kind == "bare":
            bare_tree(c, x, z, h, m["bark"], rng)
        else:
            spruce(c, x, z, h, m["bark"], m["needles"], rng)
        hints(c.build(origin=(x, 0, z), parent=ob), collider="none", static=True)


@model("house_front")
def house_front():
    m = mats()
    ground(m)
    facade(m)
    hall(m)
    railing(m)
    lamp_post(m)
    trees(m)


if __name__ == "__main__":
    run_all([house_front])
