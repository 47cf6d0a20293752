"""The attic fan that stands in the hatch: frame, shroud, guard, the spinning "Blades"
(clip "Spin", one turn, loops) and the "Wire" that feeds it, in a board bulkhead 1.8 m
high that closes the rest of the hatch's way. It faces +z; origin at the bottom centre of
its frame. Its place is in house_plan.json ("fan" of the attic)."""
import math
import os
import sys

import bmesh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import uniq, G, rot, euler, Part, clip, hints, model, pal, run_all, smooth  # noqa: E402

S = 1.0   # frame size
C = S / 2  # centre height


@model("fan", anims=True)
def fan():
    metal, dark = pal("steel"), pal("black_metal")
    fr = Part("Fan")
    t = 0.06
    for (x, y, sx, sy) in ((0, t / 2, S, t), (0, S - t / 2, S, t), (-S / 2 + t / 2, C, t, S), (S / 2 - t / 2, C, t, S)):
        fr.box((x, y, 0), (sx, sy, 0.2), pal("rust"), bevel=0.008)
    # shroud between frame and blades
    fr.cyl((0, C, 0), 0.46, 0.2, pal("rust"), axis="z", seg=28, caps=False)
    for i in range(4):
        a = math.pi / 4 + i * math.pi / 2
        fr.beam((0.1 * math.cos(a), C + 0.1 * math.sin(a), -0.08), (0.47 * math.cos(a), C + 0.47 * math.sin(a), -0.08), 0.012, dark)
    fr.cyl((0, C, -0.1), 0.1, 0.16, dark, axis="z", seg=16)  # motor
    # guard on the front
    for r in (0.15, 0.28, 0.41):
        fr.torus((0, C, 0.11), r, 0.004, metal, axis="z", seg=28, seg2=4)
    for i in range(8):
        a = i * math.pi / 4
        fr.beam((0, C, 0.11), (0.44 * math.cos(a), C + 0.44 * math.sin(a), 0.11), 0.004, metal, seg=4)
    fr.box((0.4, 0.12, 0.13), (0.1, 0.12, 0.06), dark, bevel=0.005)  # junction box, on the stair side
    # the bulkhead it is screwed into closes the hatch's way above the fan
    fr.box((0, S + 0.4, -0.02), (S, 0.8, 0.03), pal("pine"), bevel=0.005)
    for x in (-S / 2 + 0.05, S / 2 - 0.05):
        fr.box((x, S + 0.4, 0.0), (0.06, 0.8, 0.05), pal("oak"))
    ob = fr.build()
    smooth(ob, 30)
    hints(ob, collider="box", static=True)

    bl = Part("Blades")
    bl.cyl((0, C, 0.02), 0.07, 0.08, metal, axis="z", seg=16)
    for i in range(5):
        a = i * 2 * math.pi / 5
        f = bl.box((0.23 * math.cos(a), C + 0.23 * math.sin(a), 0.02), (0.34, 0.13, 0.008), pal("rust"), rot=0)
        vs = uniq(v for ff in f for v in ff.verts)
        c = G(0.23 * math.cos(a), C + 0.23 * math.sin(a), 0.02)
        # pitch the blade, then turn it to its place round the hub (about game z)
        bmesh.ops.rotate(bl.bm, verts=vs, cent=c, matrix=rot(math.radians(25), "x", 3))
        bmesh.ops.rotate(bl.bm, verts=vs, cent=c, matrix=rot(a, "z", 3))
    bob = bl.build(parent=ob, origin=(0, C, 0.02))
    smooth(bob, 30)
    hints(bob, collider="convex")
    clip(bob, "Spin", [(0, euler()), (8, euler(z=2 * math.pi))])

    w = Part("Wire")
    # the supply: from the bulkhead down the frame to the junction box, within reach from the stair
    pts = [(0.4, 0.18, 0.15), (0.45, 0.35, 0.15), (0.46, 0.7, 0.14), (0.38, 0.93, 0.13), (0.3, S + 0.1, 0.0)]
    for a, b in zip(pts, pts[1:]):
        w.beam(a, b, 0.01, pal("item_red"), seg=6)
    wob = w.build(parent=ob, origin=pts[0])
    smooth(wob)
    hints(wob, collider="box", layer="Interactable")


run_all([fan])
