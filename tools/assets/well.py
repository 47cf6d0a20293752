"""The garden well: stone ring, posts, roof, the drum with its broken "Crank" (the grip is
missing until the handle is fitted) and the "Bucket" down the shaft. Origin at the ground
centre; the crank sits on the +x side. Clip "Raise" turns the crank and lifts the bucket."""
import math
import os
import sys

import bmesh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import uniq, G, rot, euler, Part, clip, hints, model, pal, run_all, smooth  # noqa: E402

AXLE_Y = 1.55


@model("well", anims=True)
def well():
    stone, wood = pal("stone"), pal("walnut")
    ring = Part("Well")
    n = 14
    for layer in range(4):
        for i in range(n):
            a = 2 * math.pi * (i + 0.5 * (layer % 2)) / n
            r = 0.66
            ring.box((r * math.cos(a), 0.1 + layer * 0.2, r * math.sin(a)), (0.22, 0.19, 0.33), stone,
                     rot=-math.degrees(a), bevel=0.015)
    ring.cyl((0, 0.85, 0), 0.8, 0.06, stone, seg=20)  # cap stones (the hole is drawn dark below)
    ring.cyl((0, -0.4, 0), 0.55, 2.4, pal("concrete"), seg=16, caps=False)
    for x in (-0.8, 0.8):
        ring.box((x, 1.15, 0), (0.12, 2.3, 0.12), wood, bevel=0.01)
    for s in (1, -1):  # roof boards
        f = ring.box((0, 2.35, s * 0.33), (1.9, 0.04, 0.8), pal("oak"), bevel=0.005)
        bmesh.ops.rotate(ring.bm, verts=uniq(v for ff in f for v in ff.verts), cent=G(0, 2.35, s * 0.33),
                         matrix=rot(math.radians(30) * s, "x", 3))
    ring.box((0, 2.55, 0), (1.95, 0.06, 0.06), wood)
    ob = ring.build()
    hints(ob, collider="box", static=True)
    hole = Part("Well_Water")
    hole.cyl((0, 0.881, 0), 0.52, 0.002, pal("black_metal"), seg=20)  # looks down into the dark
    hints(hole.build(parent=ob), collider="none")

    drum = Part("Drum")
    drum.cyl((0, AXLE_Y, 0), 0.09, 1.5, wood, axis="x", seg=14)
    drum.cyl((0, AXLE_Y, 0), 0.1, 0.6, pal("rope"), axis="x", seg=14)
    smooth(drum.build(parent=ob, origin=(0, AXLE_Y, 0)))

    crank = Part("Crank")
    iron = pal("cast_iron")
    crank.cyl((0.9, AXLE_Y, 0), 0.025, 0.2, iron, axis="x", seg=10)
    crank.box((0.98, AXLE_Y - 0.12, 0), (0.03, 0.3, 0.05), iron, bevel=0.008)
    crank.cyl((0.98, AXLE_Y - 0.25, 0), 0.018, 0.05, pal("rust"), axis="x", seg=8)  # snapped stub
    cob = crank.build(parent=ob, origin=(0.85, AXLE_Y, 0))
    smooth(cob)
    hints(cob, collider="none", layer="Interactable")
    grip = Part("CrankGrip")
    grip.cyl((1.06, AXLE_Y - 0.25, 0), 0.025, 0.16, wood, axis="x", seg=10)
    gob = grip.build(parent=cob, origin=(1.0, AXLE_Y - 0.25, 0))
    smooth(gob)
    hints(gob, active=False)

    rope = Part("Rope")
    rope.cyl((0, AXLE_Y - 0.5, 0), 0.012, 1.0, pal("rope"), seg=6)
    rob = rope.build(parent=ob, origin=(0, AXLE_Y, 0))

    b = Part("Bucket")
    b.cyl((0, -1.35, 0), 0.16, 0.3, pal("oak"), r2=0.19, seg=14, caps=False)
    b.cyl((0, -1.5, 0), 0.16, 0.02, pal("oak"), seg=14)
    for y in (-1.45, -1.25):
        b.torus((0, y, 0), 0.17 + (y + 1.45) * 0.1, 0.008, pal("rust"), seg=16)
    for i in range(6):
        a0, a1 = math.pi * i / 6, math.pi * (i + 1) / 6
        b.beam((0.19 * math.cos(a0), -1.2 + 0.16 * math.sin(a0), 0), (0.19 * math.cos(a1), -1.2 + 0.16 * math.sin(a1), 0),
               0.006, pal("rust"), seg=6)
    bob = b.build(parent=ob, origin=(0, -1.04, 0))
    smooth(bob, 50)
    hints(bob, collider="box", layer="Interactable")
    # in the bucket, where the key card lies
    from common import empty
    empty("BucketContents", (0, -1.45, 0), parent=bob, size=0.05)

    # Raise: the bucket climbs from the water to just under the drum, the rope winds up
    top = AXLE_Y - 0.2 - (-1.04)
    clip(bob, "Raise", [(0, tuple(bob.location)), (72, (bob.location.x, bob.location.y, bob.location.z + top))],
         path="location")
    L0 = AXLE_Y - (-1.04)
    rob.scale = (1, 1, 1)
    clip(rob, "Raise", [(0, (1, 1, L0)), (72, (1, 1, 0.2))], path="scale")
    clip(cob, "Raise", [(0, euler()), (72, euler(x=6 * math.pi))])
    rob.scale = (1, 1, L0)
    bpy_fix_rest(bob, rob, cob, L0)


def bpy_fix_rest(bob, rob, cob, L0):
    # rest pose = start of the clip
    rob.scale = (1, 1, L0)
    cob.rotation_euler = (0, 0, 0)


run_all([well])
