"""The elevator: the cabin (origin at its floor centre, open towards +z) and the stop door
that stands in the shaft's doorway at each of the three stops (one leaf swinging on the
left jamb: its pivot is on the hinge line, and closed it runs along +x)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import Part, empty, hints, light, model, pal, run_all, smooth  # noqa: E402

W, D, H = 1.3, 1.3, 2.3


@model("elevator_cabin", lights=True)
def cabin():
    wood, steel = pal("oak"), pal("steel")
    p = Part("ElevatorCabin")
    p.box((0, -0.05, 0), (W + 0.06, 0.1, D + 0.06), pal("cast_iron"))
    p.box((0, 0.005, 0), (W, 0.01, D), pal("rubber"))
    p.box((0, H / 2, -D / 2), (W, H, 0.04), wood)
    for s in (1, -1):
        p.box((s * W / 2, H / 2, 0), (0.04, H, D), wood)
    p.box((0, H + 0.03, 0), (W + 0.06, 0.06, D + 0.06), steel)
    p.box((0, 1.35, -D / 2 + 0.025), (0.7, 0.9, 0.01), pal("mirror"))
    for s in (1, -1):
        p.beam((s * (W / 2 - 0.05), 0.95, -D / 2 + 0.1), (s * (W / 2 - 0.05), 0.95, D / 2 - 0.15), 0.02, pal("brass"))
    # panels on the walls
    for s in (1, -1):
        for z in (-0.35, 0.3):
            p.box((s * (W / 2 - 0.025), 1.3, z), (0.01, 1.6, 0.5), pal("walnut"), bevel=0.004)
    p.box((W / 2 - 0.03, 1.3, D / 2 - 0.12), (0.02, 0.4, 0.14), steel, bevel=0.004)  # button panel
    p.box((0, H - 0.02, 0), (0.5, 0.03, 0.5), pal("lamp_glow"))
    # the entrance: a sill and two jambs
    p.box((0, 0.01, D / 2 - 0.02), (W, 0.02, 0.06), steel)
    ob = p.build()
    smooth(ob, 30)
    hints(ob, collider="mesh")
    for i in range(3):
        b = Part("Button_%d" % (i + 1))
        b.cyl((W / 2 - 0.045, 1.42 - i * 0.1, D / 2 - 0.12), 0.018, 0.015, pal("item_orange"), axis="x", seg=12)
        hints(b.build(parent=ob, origin=(W / 2 - 0.045, 1.42 - i * 0.1, D / 2 - 0.12)), collider="box",
              layer="Interactable")
    light("CabinLight", (0, H - 0.15, 0), watts=15.0, radius=3.0, parent=ob)


@model("elevator_door")
def door():
    """Origin at the doorway's bottom centre, facing +z; the leaf hangs on the jamb at x=-0.45:
    "Leaf" is the empty on its hinge line that turns, "LeafPanel" under it the solid panel, so
    what the door component tags is not what the player's probe rests on."""
    steel = pal("steel")
    f = Part("ElevatorDoor")
    f.box((0, 2.15, 0.03), (1.06, 0.1, 0.04), steel, bevel=0.005)
    for s in (1, -1):
        f.box((s * 0.5, 1.05, 0.03), (0.06, 2.2, 0.04), steel, bevel=0.005)
    f.box((0, 2.3, 0.03), (0.3, 0.12, 0.02), pal("black_metal"), bevel=0.004)  # floor indicator
    ob = f.build()
    hints(ob, collider="none", static=True)
    ind = Part("Indicator")
    ind.box((0, 2.3, 0.041), (0.24, 0.07, 0.002), pal("item_orange"))
    ind.build(parent=ob, origin=(0, 2.3, 0.041))
    pivot = empty("Leaf", (-0.45, 0, 0), parent=ob)
    l = Part("LeafPanel")
    l.box((0, 1.05, 0), (0.9, 2.1, 0.03), steel, bevel=0.004)
    for y in (0.5, 1.05, 1.6):
        l.box((0, y, 0.016), (0.8, 0.01, 0.004), pal("chrome"))
    l.box((0, 1.5, 0.0), (0.14, 0.3, 0.034), pal("glass"))
    l.box((0.36, 1.0, 0.03), (0.03, 0.16, 0.03), pal("chrome"), bevel=0.004)  # pull handle
    hints(l.build(parent=pivot, origin=(-0.45, 0, 0)), collider="box")
    cb = Part("CallButton")
    cb.box((0.62, 1.1, 0.04), (0.08, 0.14, 0.02), steel, bevel=0.004)
    cb.cyl((0.62, 1.1, 0.055), 0.02, 0.012, pal("item_orange"), axis="z", seg=12)
    hints(cb.build(parent=ob, origin=(0.62, 1.1, 0.04)), collider="box", layer="Interactable")


run_all([cabin, door])
