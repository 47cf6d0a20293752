"""Door leaves: room door, main door, the scare closets. Every leaf's origin is on its
hinge line at the floor; closed, the leaf runs along +x from the hinge in the wall's plane,
and its +z face is the side the door opens towards."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import Part, empty, hints, model, pal, run_all, smooth  # noqa: E402


def leaf(p, w, h, t, x0, wood, panels, trim, bevel=0.006):
    """A panelled leaf from x0 to x0 + w, bottom at y=0.01."""
    p.box((x0 + w / 2, 0.01 + h / 2, 0), (w, h, t), wood, bevel=bevel)
    cols, rows = panels
    m = 0.11
    pw = (w - m * (cols + 1)) / cols
    heights = [0.55] * rows if rows > 1 else [h - 2 * m]
    if rows == 3:
        heights = [0.6, 0.5, 0.55]
    free = h - 2 * m - sum(heights)
    gap = free / max(rows - 1, 1) if rows > 1 else 0
    y = 0.01 + m
    for r in range(rows):
        ph = heights[r]
        for c in range(cols):
            cx = x0 + m + pw / 2 + c * (pw + m)
            for s in (1, -1):
                p.box((cx, y + ph / 2, s * (t / 2 + 0.004)), (pw, ph, 0.008), trim, bevel=0.004)
                p.box((cx, y + ph / 2, s * (t / 2 + 0.009)), (pw - 0.08, ph - 0.08, 0.008), wood, bevel=0.006)
        y += ph + gap


def handle(p, x, y, t, metal, lever=True):
    for s in (1, -1):
        p.box((x, y - 0.04, s * (t / 2 + 0.004)), (0.045, 0.2, 0.008), metal, bevel=0.003)
        if lever:
            p.cyl((x, y, s * (t / 2 + 0.03)), 0.012, 0.05, metal, axis="z", seg=10)
            p.beam((x, y, s * (t / 2 + 0.055)), (x - 0.12, y, s * (t / 2 + 0.06)), 0.011, metal, seg=8)
        else:
            p.sphere((x, y, s * (t / 2 + 0.045)), 0.03, metal, seg=12, rings=8)
            p.cyl((x, y, s * (t / 2 + 0.02)), 0.012, 0.04, metal, axis="z", seg=10)
        p.cyl((x, y - 0.12, s * (t / 2 + 0.009)), 0.007, 0.003, pal("black_metal"), axis="z", seg=8)


def hinges(p, h, t, metal):
    for y in (0.25, h / 2, h - 0.25):
        p.cyl((0.0, y, 0), 0.012, 0.1, metal, seg=8)


@model("door_room")
def door_room():
    p = Part("Door")
    w, h, t = 0.86, 2.07, 0.045
    leaf(p, w, h, t, 0.02, pal("door_paint"), (2, 3), pal("walnut"))
    handle(p, 0.02 + w - 0.07, 1.0, t, pal("brass"))
    hinges(p, h, t, pal("brass"))
    ob = p.build()
    smooth(ob, 35)
    hints(ob, collider="box")


@model("door_main")
def door_main():
    p = Part("MainDoorLeaf")
    w, h, t = 0.96, 2.17, 0.065
    wood = pal("main_door")
    leaf(p, w, h, t, 0.02, wood, (2, 3), pal("walnut"), bevel=0.008)
    metal = pal("brass")
    handle(p, 0.02 + w - 0.08, 1.02, t, metal, lever=False)
    hinges(p, h, t, pal("black_metal"))
    # knocker and letterbox on the outside (-z), a spy hole through
    p.torus((0.5, 1.55, -(t / 2 + 0.02)), 0.06, 0.01, metal, axis="z", seg=16)
    p.box((0.5, 1.62, -(t / 2 + 0.01)), (0.05, 0.05, 0.02), metal, bevel=0.004)
    p.box((0.5, 0.85, -(t / 2 + 0.005)), (0.28, 0.06, 0.01), metal, bevel=0.003)
    p.cyl((0.5, 1.6, 0), 0.012, t + 0.02, metal, axis="z", seg=10)
    # three heavy bolts' keeps screwed on by someone who did not want it opened
    for y in (0.7, 1.2, 1.75):
        p.box((0.8, y, t / 2 + 0.01), (0.12, 0.05, 0.02), pal("rust"), bevel=0.004)
    ob = p.build()
    smooth(ob, 35)
    hints(ob, collider="box")
    # The box is the slab alone: over the whole mesh it would reach past the handle and
    # swallow the lock fixtures on the inside face, so that no probe could reach them.
    ob["colliderSize"] = [w, t, h]
    ob["colliderCenter"] = [-(0.02 + w / 2), 0, 0.01 + h / 2]
    # where the three lock fixtures sit on the inside face
    empty("Mount_OldLock", (0.86, 1.2, t / 2 + 0.02), parent=ob)
    empty("Mount_CardLock", (0.86, 1.45, t / 2 + 0.02), parent=ob)
    empty("Mount_InputKeyLock", (0.86, 1.7, t / 2 + 0.02), parent=ob)


@model("closet_scare")
def closet_scare():
    """A built-in cupboard (open at +z) with its door; the skeleton that hangs from its rail is
    a character of its own (characters.py, skeleton_scare)."""
    body = Part("Closet")
    wood = pal("walnut")
    W, D, H = 1.0, 0.6, 2.25
    t = 0.03
    body.box((0, H / 2, -D / 2 + t / 2), (W, H, t), wood)
    for s in (1, -1):
        body.box((s * (W / 2 - t / 2), H / 2, 0), (t, H, D), wood, bevel=0.004)
    body.box((0, H - t / 2, 0), (W, t, D), wood, bevel=0.004)
    body.box((0, 0.05, 0), (W, 0.1, D), wood)
    body.box((0, H - 0.06, 0.0), (W + 0.06, 0.08, D + 0.04), wood, bevel=0.01)  # cornice
    body.beam((-W / 2 + t, 1.9, -0.05), (W / 2 - t, 1.9, -0.05), 0.012, pal("steel"))
    for i, x in enumerate((-0.3, 0.05, 0.3)):
        body.beam((x, 1.9, -0.05), (x, 1.83, -0.05), 0.004, pal("steel"))
        body.box((x, 1.8, -0.05), (0.36, 0.015, 0.02), pal("steel"))
    ob = body.build()
    hints(ob, collider="mesh", static=True)
    d = Part("Door")
    dw, dh, dt = 0.92, 2.06, 0.03
    x0 = -W / 2 + 0.04
    leaf(d, dw, dh, dt, 0.0, pal("door_paint"), (1, 2), pal("walnut"))
    handle(d, dw - 0.07, 1.0, dt, pal("brass"), lever=False)
    hinges(d, dh, dt, pal("brass"))
    dob = d.build()
    dob.parent = ob
    from common import G
    dob.location = G(x0, 0.1, D / 2 - dt / 2)
    # the leaf was built round its own hinge line; move its geometry into place once
    smooth(dob, 35)
    hints(dob, collider="box")


run_all([door_room, door_main, closet_scare])
