#!/usr/bin/env python3
"""Draws the desktop icon (packaging/icons/wronghouse-SIZE.png) from code, like the UI's sprites:
a black house under a night sky and a pale moon, one window lit with someone standing in
it, and eyes in the attic window.

    tools/assets/make_icons.py [OUT_DIR]      (default: packaging/icons next to this tree)
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sprites import fbm, mix, render, scale, smooth, write_png  # noqa: E402

SIZES = [16, 24, 32, 48, 64, 128, 256, 512]

SKY_TOP = (0.02, 0.025, 0.06)
SKY_LOW = (0.16, 0.07, 0.10)
MOON = (0.86, 0.84, 0.74)
HOUSE = (0.01, 0.01, 0.012)
LAMP = (1.0, 0.62, 0.22)
EYES = (0.95, 0.08, 0.05)


def inside_house(u, v):
    """The silhouette: a tall gabled house with a chimney, standing on the ground."""
    if v > 0.78:
        return True  # the ground
    if -0.62 <= u <= 0.50 and v >= 0.02:
        return True  # the walls
    apex_u, apex_v = -0.06, -0.52
    half = 0.70
    if -0.06 - half <= u <= -0.06 + half and v >= apex_v:
        if v >= apex_v + abs(u - apex_u) * (0.54 / half) and v <= 0.05:
            return True  # the roof
    if 0.20 <= u <= 0.32 and -0.40 <= v <= 0.0:
        return True  # the chimney
    return False


def window(u, v):
    """The lit window's colour, or None outside it; a figure stands against the light."""
    wu, wv, hw, hh = -0.30, 0.34, 0.13, 0.17
    if abs(u - wu) > hw or abs(v - wv) > hh:
        return None
    du, dv = (u - wu) / hw, (v - wv) / hh
    glow = scale(LAMP, 0.75 + 0.25 * (1 - du * du))
    head = (du / 0.30) ** 2 + ((dv + 0.28) / 0.30) ** 2 < 1
    body = dv > 0.05 and abs(du) < 0.55 - 0.15 * (1 - dv)
    return HOUSE if head or body else glow


def attic(u, v):
    """The round attic window under the gable: dark, with two red eyes looking out."""
    au, av, ar = -0.06, -0.18, 0.11
    if math.hypot(u - au, v - av) > ar:
        return None
    for eu in (-0.035, 0.035):
        if math.hypot(u - (au + eu), (v - av) * 1.6) < 0.022:
            return EYES
    return (0.05, 0.03, 0.035)


def icon(u, v):
    r = max(abs(u), abs(v))
    corner = math.hypot(max(0.0, abs(u) - 0.78), max(0.0, abs(v) - 0.78))
    alpha = 1 - smooth(0.20, 0.22, corner) if r > 0.78 else 1.0
    if alpha <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    t = smooth(-1.0, 0.8, v)
    c = mix(SKY_TOP, SKY_LOW, t)
    c = scale(c, 0.8 + 0.4 * fbm(u * 2.5 + 3, v * 5, 11))  # thin cloud
    mu, mv, mr = 0.52, -0.58, 0.19
    d = math.hypot(u - mu, v - mv)
    if d < mr:
        c = scale(MOON, 0.85 + 0.2 * fbm(u * 9, v * 9, 3))
    else:
        c = mix(c, MOON, 0.35 * math.exp(-((d - mr) / 0.18) ** 2))  # its halo
    if inside_house(u, v):
        c = HOUSE
        w = window(u, v) or attic(u, v)
        if w is not None:
            c = w
    return c + (alpha,)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) > 1 else os.path.join(here, "..", "..", "packaging", "icons")
    os.makedirs(out, exist_ok=True)
    for size in SIZES:
        path = os.path.join(out, "wronghouse-%d.png" % size)
        write_png(path, render(icon, size), size)
        print(path)


if __name__ == "__main__":
    main(sys.argv)
