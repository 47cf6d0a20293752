#!/usr/bin/env python3
"""Draws the UI's sprites (assets/sprites/NAME.png) from code: no outside art. Plain Python and
zlib, so it runs anywhere; the same script writes the same bytes every time.

    tools/assets/make_sprites.py [OUT_DIR]      (default: assets/sprites next to this tree)

HagwenFace: the failure dialog's emblem, Hagwen's gaunt face on a worn, rusted iron medallion:
hollow eyes with a red glint, blood running from them, a stitched crooked mouth, hair
hanging over the brow.

DeathVignette: the death screen and a trap hurt's flash, stretched over the whole screen: a
clotted red that closes in from the edges, blood running down from the top, the middle
left clear enough to see what caught the player.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 256
SAMPLES = 2  # per axis, for smooth edges


# ---------------------------------------------------------------- noise

def hash01(ix, iy, seed):
    n = (ix * 374761393 + iy * 668265263 + seed * 982451653) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def value_noise(x, y, seed):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = hash01(ix, iy, seed)
    b = hash01(ix + 1, iy, seed)
    c = hash01(ix, iy + 1, seed)
    d = hash01(ix + 1, iy + 1, seed)
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy


def fbm(x, y, seed, octaves=4):
    total, amp, norm = 0.0, 0.5, 0.0
    for i in range(octaves):
        total += amp * value_noise(x, y, seed + i * 17)
        norm += amp
        x, y, amp = x * 2.03, y * 2.03, amp * 0.5
    return total / norm


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def scale(c, k):
    return tuple(min(1.0, max(0.0, v * k)) for v in c)


def smooth(edge0, edge1, x):
    t = min(1.0, max(0.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


# ---------------------------------------------------------------- the emblem

RUST = (0.36, 0.16, 0.09)
IRON = (0.10, 0.08, 0.07)
FIELD = (0.075, 0.058, 0.052)
BONE = (0.76, 0.71, 0.62)
HAIR = (0.028, 0.022, 0.022)
HOLLOW = (0.012, 0.004, 0.004)
GLINT = (0.92, 0.10, 0.06)
BLOOD = (0.42, 0.02, 0.02)

EYES = [(-0.15, -0.03, 0.38), (0.15, -0.03, -0.38)]  # centre and tilt (inner corners low)


def face(u, v):
    """The colour of the face at (u, v), or None outside it."""
    fy = v - 0.06
    rx = 0.36 * (1 - 0.38 * max(0.0, fy / 0.50))  # the chin narrows
    e = (u / rx) ** 2 + (fy / 0.50) ** 2
    if e >= 1:
        return None
    worn = fbm(u * 5 + 3, v * 5 + 1, 11)
    c = scale(BONE, (0.50 + 0.50 * worn) * (1 - 0.55 * e * e))
    for cx in (-0.2, 0.2):  # sunken cheeks
        c = scale(c, 1 - 0.45 * math.exp(-((u - cx) ** 2 + (v - 0.17) ** 2) / 0.006))

    # Brows, heavy and low, then the eyes: hollows with a red glint.
    for cx, cy, tilt in EYES:
        du, dv = u - cx, v - cy
        ru = du * math.cos(tilt) - dv * math.sin(tilt)
        rv = du * math.sin(tilt) + dv * math.cos(tilt)
        brow = (ru / 0.11) ** 2 + ((rv + 0.075) / 0.022) ** 2
        if brow < 1:
            c = scale(c, 0.25 + 0.5 * brow)
        eye = (ru / 0.085) ** 2 + (rv / 0.05) ** 2
        if eye < 1.6:
            c = mix(c, HOLLOW, smooth(1.6, 1.0, eye))
        glint = math.hypot(ru, rv - 0.006)
        if glint < 0.03:
            c = mix(c, GLINT, smooth(0.03, 0.012, glint))

    # Blood from the eyes.
    for cx, cy, _ in EYES:
        for off, length, seed in ((-0.025, 0.22, 5), (0.02, 0.14, 9)):
            x0 = cx + off + 0.01 * math.sin(v * 30 + seed)
            top, bottom = cy + 0.03, cy + 0.03 + length
            if top < v < bottom:
                w = 0.011 * (1 - 0.6 * (v - top) / length)
                if bottom - v < 0.02:
                    w = max(w, 0.014 * math.sqrt(max(0.0, 1 - ((v - bottom + 0.01) / 0.012) ** 2)))
                if abs(u - x0) < w:
                    c = mix(c, BLOOD, 0.9)

    # Nostrils, and the crooked mouth sewn shut.
    for cx in (-0.035, 0.035):
        if ((u - cx) / 0.014) ** 2 + ((v - 0.19) / 0.022) ** 2 < 1:
            c = HOLLOW
    if abs(u) < 0.19:
        mouth = 0.31 + 0.035 * math.sin(u * 8 + 1) + 0.08 * u
        if abs(v - mouth) < 0.016 * (1 - (u / 0.2) ** 2) + 0.004:
            c = (0.05, 0.0, 0.0)
        stitch = (u + 0.19) % 0.048
        if abs(stitch - 0.024) < 0.0045 and abs(v - mouth) < 0.045:
            c = scale(c, 0.2)

    # Hair over the brow and down the sides, in strands.
    line = -0.20 + 0.07 * math.sin(u * 11 + 2) + 0.05 * fbm(u * 6, 0, 3)
    side = abs(u) > rx * (0.78 - 0.25 * max(0.0, -fy))
    ends = 0.28 + 0.12 * value_noise(u * 25, 0, 31)  # ragged ends down the sides
    if v < line or (side and v < ends):
        strand = value_noise(u * 70, v * 3, 21)
        c = scale(HAIR, 0.5 + 2.2 * strand * strand)
    return c


def emblem(u, v):
    """(r, g, b, a) of the medallion at (u, v) in -1..1, v pointing down."""
    d = math.hypot(u, v)
    angle = math.atan2(v, u)
    edge = 0.95 - 0.03 * fbm(math.cos(angle) * 3 + 5, math.sin(angle) * 3 + 5, 7)
    if d >= edge:
        return (0, 0, 0, 0)
    alpha = smooth(edge, edge - 0.015, d)

    if d > 0.80:  # the rusted iron rim, pitted
        pits = fbm(u * 9, v * 9, 1)
        c = mix(IRON, RUST, smooth(0.35, 0.7, pits))
        c = scale(c, 0.6 + 0.7 * fbm(u * 20, v * 20, 2))
        if d < 0.83:  # the groove inside it
            c = scale(c, 0.35)
        for k in range(12):  # rivets
            a = k * math.pi / 6 + 0.26
            rd = math.hypot(u - 0.875 * math.cos(a), v - 0.875 * math.sin(a))
            if rd < 0.03:
                c = scale(mix(RUST, (0.55, 0.33, 0.2), 1 - rd / 0.03), 1.2 if rd < 0.012 else 1.0)
        # A crack through the rim.
        if abs(angle - 0.9 - 0.05 * math.sin(d * 40)) < 0.012:
            c = scale(c, 0.2)
        return c + (alpha,)

    c = scale(FIELD, 0.7 + 0.6 * fbm(u * 4, v * 4, 4))
    c = scale(c, 1 - 0.5 * (d / 0.8) ** 3)  # darker towards the rim
    scratch = abs(math.sin((u * 0.8 + v * 0.4) * 38 + 4 * fbm(u * 2, v * 2, 6)))
    if scratch < 0.05 and fbm(u * 3, v * 3, 8) > 0.58:
        c = scale(c, 1.9)
    f = face(u * 0.86, v * 0.86 + 0.02)  # the face fills the field
    if f is not None:
        c = f
    return c + (alpha,)


# ---------------------------------------------------------------- output

def render(fn, size):
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    u = ((x + (sx + 0.5) / SAMPLES) / size) * 2 - 1
                    v = ((y + (sy + 0.5) / SAMPLES) / size) * 2 - 1
                    r, g, b, a = fn(u, v)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            if a > 0:
                rgb = [acc[i] / acc[3] for i in range(3)]
            else:
                rgb = list(RUST)  # the rim's colour under the clear edge, so filtering shows no dark fringe
            row += bytes(int(round(min(1.0, max(0.0, c)) * 255)) for c in rgb)
            row.append(int(round(a * 255)))
        rows.append(bytes(row))
    return rows


def write_png(path, rows, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


CLOT_DARK = (0.16, 0.0, 0.01)


def death_vignette(u, v):
    """(r, g, b, a) of the red that closes in at (u, v) in -1..1, v pointing down."""
    d = math.hypot(u, v * 1.1)
    clot = fbm(u * 3 + 11, v * 3 + 4, 23)
    a = 0.18 + 0.82 * smooth(0.45, 1.25, d + 0.25 * (clot - 0.5))
    # Runs from the top edge, each column its own length and width.
    column = math.floor((u + 1) * 14)
    centre = (column + 0.5) / 14 - 1 + 0.02 * (hash01(column, 3, 41) - 0.5)
    width = 0.012 + 0.02 * hash01(column, 5, 41)
    length = 0.15 + 0.75 * hash01(column, 7, 41) ** 2
    down = v + 1
    if abs(u - centre) < width * (1.0 - 0.6 * down / length) and down < length:
        a = max(a, 0.92)
    colour = mix(CLOT_DARK, BLOOD, 0.35 + 0.65 * clot)
    return colour + (min(1.0, a),)


SPRITES = {"HagwenFace": emblem, "DeathVignette": death_vignette}


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) > 1 else os.path.join(here, "..", "..", "assets", "sprites")
    os.makedirs(out, exist_ok=True)
    for name, fn in SPRITES.items():
        path = os.path.join(out, name + ".png")
        write_png(path, render(fn, SIZE), SIZE)
        print(path)


if __name__ == "__main__":
    main(sys.argv)
