"""The items the player picks up. Each is small, bright and glows a little so that it
stands out from furniture in the dark. Origin at the item's centre, lying flat."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import Part, hints, material, model, pal, run_all, smooth  # noqa: E402


def done(p, origin=(0, 0, 0)):
    ob = p.build(origin=origin)
    smooth(ob, 40)
    hints(ob, collider="box", layer="Interactable")


@model("item_old_key")
def old_key():
    g = pal("item_gold")
    p = Part("OldKey")
    p.torus((-0.055, 0.006, 0), 0.022, 0.005, g, seg=14, seg2=5)
    for a in (0, 60, 120):  # ornate bow
        p.torus((-0.055, 0.006, 0), 0.012, 0.0025, g, seg=10, seg2=4, rot=a)
    p.beam((-0.033, 0.006, 0), (0.06, 0.006, 0), 0.0045, g, seg=8)
    p.box((0.048, 0.006, 0.011), (0.01, 0.005, 0.016), g)
    p.box((0.06, 0.006, 0.009), (0.008, 0.005, 0.012), g)
    p.torus((-0.03, 0.006, 0), 0.006, 0.0025, g, axis="x", seg=8, seg2=4)
    done(p)


@model("item_key_card")
def key_card():
    p = Part("KeyCard")
    p.box((0, 0.0004, 0), (0.086, 0.0008, 0.054), pal("item_cyan"), bevel=0.0003)
    p.box((0, 0.00085, -0.015), (0.086, 0.0002, 0.01), pal("black_metal"))
    p.box((-0.025, 0.00085, 0.01), (0.012, 0.0002, 0.01), pal("item_gold"))
    label = material("card_label", (0.9, 0.9, 0.9), tex="label", size=64, seed=3, c0=(0.95, 0.95, 0.95),
                     c1=(0.1, 0.5, 0.6), stripes=2)
    p.box((0.015, 0.00085, 0.012), (0.04, 0.0002, 0.02), label, fit=True)
    done(p)


@model("item_handle")
def handle():
    """The well's crank handle from the cellar."""
    p = Part("Handle")
    iron = pal("cast_iron")
    p.box((0, 0.012, 0), (0.3, 0.02, 0.045), iron, bevel=0.006)
    p.cyl((-0.15, 0.012, 0), 0.03, 0.03, iron, seg=12)
    p.cyl((-0.15, 0.012, 0), 0.013, 0.035, pal("item_orange"), seg=10)  # the square socket, marked
    p.beam((0.15, 0.012, 0), (0.15, 0.16, 0), 0.02, pal("item_orange"), seg=10)
    p.beam((0.15, 0.035, 0), (0.15, 0.14, 0), 0.024, pal("walnut"), seg=10)
    done(p)


@model("item_cutter")
def cutter():
    p = Part("Cutter")
    st, red = pal("steel"), pal("item_red")
    for s in (1, -1):
        p.beam((0.0, 0.012, 0), (0.2, 0.012, s * 0.04), 0.009, red, seg=8)
        p.beam((0.0, 0.012, 0), (-0.06, 0.012, -s * 0.012), 0.008, st, seg=6)
    p.cyl((0, 0.012, 0), 0.012, 0.02, st, seg=10)
    done(p)


@model("item_battery")
def battery():
    p = Part("Battery")
    p.box((0, 0.09, 0), (0.26, 0.18, 0.17), pal("plastic_black"), bevel=0.01)
    p.box((0, 0.185, 0), (0.25, 0.012, 0.16), pal("plastic_black"), bevel=0.004)
    lab = material("battery_label", (0.9, 0.8, 0.1), tex="label", size=64, seed=4, emission=(0.3, 0.25, 0.0))
    p.box((0, 0.1, 0.0855), (0.2, 0.08, 0.002), lab, fit=True)
    p.cyl((-0.08, 0.2, 0.04), 0.014, 0.03, pal("item_red"), seg=10)
    p.cyl((0.08, 0.2, 0.04), 0.014, 0.03, pal("item_green"), seg=10)
    p.box((0, 0.21, -0.03), (0.12, 0.012, 0.02), pal("plastic_black"))
    done(p, origin=(0, 0, 0))


@model("item_fuel_can")
def fuel_can():
    p = Part("FuelCan")
    red = pal("item_red")
    p.box((0, 0.2, 0), (0.34, 0.4, 0.16), red, bevel=0.02)
    for z in (-0.05, 0.05):
        p.box((0, 0.2, 0.081 if z > 0 else -0.081), (0.26, 0.3, 0.004), red, bevel=0.004, rot=0)
    for x in (-0.06, 0.0, 0.06):
        p.box((x, 0.43, 0), (0.025, 0.06, 0.025), red, bevel=0.005)
    p.box((0, 0.46, 0), (0.14, 0.02, 0.03), red, bevel=0.005)
    p.beam((0.13, 0.4, 0), (0.17, 0.47, 0), 0.02, pal("item_gold"), seg=10)
    done(p)


@model("item_car_key")
def car_key():
    p = Part("CarKey")
    p.box((-0.02, 0.006, 0), (0.035, 0.01, 0.028), pal("plastic_black"), bevel=0.004)
    p.box((0.028, 0.006, 0), (0.06, 0.003, 0.01), pal("chrome"))
    p.torus((-0.045, 0.006, 0), 0.014, 0.0025, pal("chrome"), seg=12, seg2=4)
    p.box((-0.08, 0.006, 0), (0.04, 0.012, 0.025), pal("item_cyan"), bevel=0.005)  # a bright fob
    done(p)


@model("item_pistol")
def pistol():
    p = Part("Pistol")
    dark = pal("black_metal")
    p.box((0.04, 0.105, 0), (0.19, 0.035, 0.028), dark, bevel=0.005)
    p.box((-0.03, 0.045, 0), (0.04, 0.1, 0.026), pal("walnut"), bevel=0.008, rot=0)
    p.cyl((0.14, 0.105, 0), 0.008, 0.02, dark, axis="x", seg=8)
    p.torus((0.02, 0.07, 0), 0.018, 0.003, dark, axis="z", seg=10, seg2=4)
    p.box((0.12, 0.126, 0), (0.008, 0.008, 0.006), pal("item_orange"))  # front sight
    p.box((-0.035, 0.126, 0), (0.01, 0.008, 0.02), pal("item_orange"))
    done(p)


@model("item_drink")
def drink():
    p = Part("Drink")
    p.cyl((0, 0.07, 0), 0.032, 0.14, pal("glass"), seg=14)
    p.cyl((0, 0.06, 0), 0.028, 0.11, pal("item_green"), seg=14)
    p.cyl((0, 0.16, 0), 0.015, 0.04, pal("glass"), seg=10, r2=0.012)
    p.cyl((0, 0.185, 0), 0.014, 0.015, pal("item_orange"), seg=10)
    done(p)


run_all([old_key, key_card, handle, cutter, battery, fuel_can, car_key, pistol, drink])
