"""Loose props that fall, roll and clatter: plates, bowl, pots, pan, bottles, jar, books,
candle, mug. Origin at the bottom centre; each is a free body with a convex or box collider."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import Part, hints, model, pal, run_all, smooth  # noqa: E402


def done(p, collider="convex"):
    ob = p.build()
    smooth(ob, 50)
    hints(ob, collider=collider)


def lathe(p, prof, m, seg=18):
    """A turned shape from (radius, height) pairs, bottom to top, as stacked cones."""
    for (r0, y0), (r1, y1) in zip(prof, prof[1:]):
        if y1 - y0 > 1e-4:
            p.cyl((0, (y0 + y1) / 2, 0), r0, y1 - y0, m, r2=r1, seg=seg, caps=False)
    p.cyl((0, prof[0][1] + 0.001, 0), prof[0][0], 0.002, m, seg=seg)


@model("plate")
def plate():
    p = Part("Plate")
    lathe(p, [(0.07, 0.0), (0.08, 0.008), (0.12, 0.014), (0.13, 0.02)], pal("ceramic"))
    p.cyl((0, 0.012, 0), 0.085, 0.004, pal("ceramic"), seg=18)
    p.torus((0, 0.019, 0), 0.12, 0.003, pal("ceramic_blue"), seg=18, seg2=4)
    done(p)


@model("bowl")
def bowl():
    p = Part("Bowl")
    lathe(p, [(0.04, 0.0), (0.06, 0.02), (0.08, 0.05), (0.085, 0.07)], pal("ceramic_blue"))
    done(p)


@model("pot")
def pot():
    p = Part("Pot")
    p.cyl((0, 0.08, 0), 0.11, 0.16, pal("copper"), seg=18, caps=False)
    p.cyl((0, 0.002, 0), 0.11, 0.004, pal("copper"), seg=18)
    p.torus((0, 0.16, 0), 0.11, 0.006, pal("copper"), seg=18, seg2=4)
    for s in (1, -1):
        p.torus((s * 0.13, 0.13, 0), 0.025, 0.006, pal("black_metal"), axis="z", seg=10, seg2=4)
    done(p)


@model("pan")
def pan():
    p = Part("Pan")
    p.cyl((0, 0.025, 0), 0.12, 0.05, pal("cast_iron"), r2=0.13, seg=18, caps=False)
    p.cyl((0, 0.002, 0), 0.12, 0.004, pal("cast_iron"), seg=18)
    p.box((0, 0.04, 0.26), (0.03, 0.02, 0.26), pal("walnut"), bevel=0.006)
    done(p)


@model("bottle")
def bottle():
    p = Part("Bottle")
    lathe(p, [(0.037, 0), (0.038, 0.2), (0.03, 0.23), (0.014, 0.26), (0.013, 0.3)], pal("glass_green"), seg=14)
    p.cyl((0, 0.305, 0), 0.014, 0.012, pal("walnut"), seg=10)
    p.cyl((0, 0.12, 0), 0.0385, 0.08, pal("paper"), seg=14, caps=False)
    done(p)


@model("jar")
def jar():
    p = Part("Jar")
    p.cyl((0, 0.07, 0), 0.05, 0.14, pal("glass"), seg=14)
    p.cyl((0, 0.05, 0), 0.045, 0.09, pal("red_paint"), seg=12)  # preserved something
    p.cyl((0, 0.15, 0), 0.052, 0.02, pal("rust"), seg=14)
    done(p)


@model("mug")
def mug():
    p = Part("Mug")
    p.cyl((0, 0.05, 0), 0.04, 0.1, pal("ceramic"), seg=14)
    p.torus((0.05, 0.05, 0), 0.025, 0.007, pal("ceramic"), axis="z", seg=10, seg2=4)
    done(p)


@model("candle")
def candle():
    p = Part("Candle")
    p.cyl((0, 0.01, 0), 0.06, 0.02, pal("brass"), seg=14)
    p.cyl((0, 0.1, 0), 0.018, 0.16, pal("paper"), seg=10)
    p.cyl((0, 0.185, 0), 0.002, 0.01, pal("black_metal"), seg=4)
    done(p)


@model("book")
def book():
    p = Part("Book")
    p.box((0, 0.02, 0), (0.15, 0.04, 0.22), pal("leather"), bevel=0.004)
    p.box((0.005, 0.02, 0), (0.145, 0.034, 0.21), pal("paper"))
    done(p, "box")


@model("book_stack")
def book_stack():
    p = Part("BookStack")
    cols = ["fabric_red", "leather", "fabric_blue", "fabric_green"]
    y = 0
    for i, c in enumerate(cols):
        h = 0.03 + 0.01 * (i % 2)
        p.box((0.01 * (i % 3), y + h / 2, 0), (0.16 - i * 0.01, h, 0.23 - i * 0.01), pal(c), rot=i * 7, bevel=0.003)
        y += h
    done(p, "box")


run_all([plate, bowl, pot, pan, bottle, jar, mug, candle, book, book_stack])
