"""The ground round the house and the fenced back garden: paths, the well's place, night trees."""
import json
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import Part, hints, material, model, run_all  # noqa: E402
from house import subtract  # noqa: E402

PLAN = json.load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "house_plan.json")))
GD = PLAN["garden"]


def spruce(p, x, z, h, bark, needles, rng):
    layers = 4
    for i in range(layers):
        y0 = h * (0.18 + 0.2 * i)
        r = h * 0.28 * (1 - i / (layers + 0.5))
        p.cyl((x, y0 + h * 0.16, z), r, h * 0.34, needles, seg=9, r2=0.02, rot=rng.random() * 40)


def bare_tree(p, x, z, h, bark, rng):
    top = (x, h * 0.55, z)

    def grow(a, d, L, r, depth):
        b = (a[0] + d[0] * L, a[1] + d[1] * L, a[2] + d[2] * L)
        p.beam(a, b, r, bark, r1=r * 0.6, seg=5)
        if depth == 0:
            return
        for _ in range(2 + (depth > 1)):
            yaw = rng.random() * 2 * math.pi
            nd = np.array(d) + np.array([math.cos(yaw), 0.4 + rng.random() * 0.5, math.sin(yaw)]) * 0.8
            nd /= np.linalg.norm(nd)
            grow(b, tuple(nd), L * 0.68, r * 0.6, depth - 1)

    for k in range(3):
        yaw = rng.random() * 2 * math.pi + k * 2.1
        d = np.array([math.cos(yaw) * 0.6, 0.8, math.sin(yaw) * 0.6])
        grow(top, tuple(d / np.linalg.norm(d)), h * 0.25, 0.08, 2)


@model("house_garden")
def garden():
    grass = material("grass", (0.1, 0.15, 0.07), rough=1.0, tex="grass", scale=3.0, seed=5)
    gravel = material("gravel", (0.4, 0.38, 0.34), rough=1.0, tex="gravel", scale=1.5, seed=6)
    stone = material("cobbles", (0.4, 0.4, 0.38), rough=0.9, tex="stone", scale=1.2, seed=7)
    fence = material("fence_wood", (0.25, 0.2, 0.15), rough=0.9, tex="wood", scale=1.0, seed=8,
                     c0=(0.12, 0.1, 0.08), c1=(0.3, 0.26, 0.2))
    bark = material("bark", (0.15, 0.12, 0.08), rough=1.0, tex="bark", scale=1.0, seed=9)
    needles = material("needles", (0.04, 0.09, 0.05), rough=1.0, tex="noise", scale=1.0, seed=10,
                       c0=(0.02, 0.05, 0.03), c1=(0.07, 0.14, 0.07))

    g = Part("Garden_Ground")
    for r in subtract(GD["ground"], GD["holes"]):
        g.box(((r[0] + r[2]) / 2, -0.05, (r[1] + r[3]) / 2), (r[2] - r[0], 0.1, r[3] - r[1]), grass)
    hints(g.build(), collider="mesh", static=True, nav=True)

    p = Part("Garden_Paths")
    for r in GD["paths"]:
        p.box(((r[0] + r[2]) / 2, 0.01, (r[1] + r[3]) / 2), (r[2] - r[0], 0.02, r[3] - r[1]), gravel, bevel=0.01)
    hints(p.build(), collider="none", static=True, nav=True)

    wx, wz = GD["well"]
    w = Part("Garden_WellPlace")
    w.cyl((wx, 0.015, wz), 1.6, 0.03, stone, seg=24)
    hints(w.build(origin=(wx, 0, wz)), collider="none", static=True, nav=True)

    x0, z0, x1, z1 = GD["rect"]
    H = GD["fence"]["height"]
    step = GD["fence"]["post"]
    sides = {"W": ((x0, z0), (x0, z1)), "N": ((x0, z1), (x1, z1)), "E": ((x1, z0), (x1, z1))}
    for name, (a, b) in sides.items():
        f = Part("Garden_Fence_%s" % name)
        L = math.hypot(b[0] - a[0], b[1] - a[1])
        ux, uz = (b[0] - a[0]) / L, (b[1] - a[1]) / L
        n = int(math.ceil(L / step))
        for i in range(n + 1):
            t = L * i / n
            f.box((a[0] + ux * t, H / 2 + 0.1, a[1] + uz * t), (0.1, H + 0.2, 0.1), fence, bevel=0.01)
        for y in (0.35, H - 0.2):
            f.box((a[0] + ux * L / 2, y, a[1] + uz * L / 2), (abs(ux) * L + 0.06, 0.08, abs(uz) * L + 0.06), fence)
        k = int(L / 0.16)
        for i in range(k):
            t = (i + 0.5) * L / k
            h = H - 0.05 + 0.06 * math.sin(i * 1.7)
            f.box((a[0] + ux * t, h / 2, a[1] + uz * t), (0.09 if uz == 0 else 0.02, h, 0.09 if ux == 0 else 0.02), fence)
        hints(f.build(), collider="box", static=True)

    rng = np.random.default_rng(GD["trees"]["seed"])
    placed = []
    tries = 0
    while len(placed) < GD["trees"]["count"] and tries < 2000:
        tries += 1
        x = rng.uniform(-14, 34)
        z = rng.uniform(-12, 34)
        inside_garden = x0 + 1 < x < x1 - 1 and z0 + 2 < z < z1 - 1
        near_house = -3 < x < 23 and -4 < z < 12
        near_drive = 14 < x < 20 and z < 0
        near_front = 5 < x < 9 and z < 0
        if near_house or near_drive or near_front:
            continue
        if (x0 - 0.5 < x < x1 + 0.5 and z0 < z < z1 + 0.5) and not inside_garden:
            continue
        if inside_garden and (math.hypot(x - wx, z - wz) < 3.5 or abs(z - 17) < 1.2 or x < 3):
            continue
        if any(math.hypot(x - px, z - pz) < 3.0 for px, pz in placed):
            continue
        placed.append((x, z))
    for i, (x, z) in enumerate(placed):
        h = rng.uniform(5, 9)
        kind = "bare" if i % 3 == 2 else "spruce"
        t = Part("Garden_Tree_%02d" % i)  # the trunk is what blocks
        if kind == "bare":
            t.beam((x, 0, z), (x, h * 0.55, z), 0.16, bark, r1=0.1, seg=7)
        else:
            t.cyl((x, h * 0.25, z), 0.12 * h / 6, h * 0.5, bark, seg=7, r2=0.06 * h / 6)
        ob = t.build(origin=(x, 0, z))
        hints(ob, collider="convex", static=True)
        c = Part("Garden_Tree_%02d_Crown" % i)
        if kind == "bare":
            bare_tree(c, x, z, h, bark, rng)
        else:
            spruce(c, x, z, h, bark, needles, rng)
        hints(c.build(origin=(x, 0, z), parent=ob), collider="none", static=True)


if __name__ == "__main__":  # other generators import its pieces
    run_all([garden])
