"""The house shell from house_plan.json: one .glb per storey (and the garage).

Walls become one box per solid piece (named STOREY_ROOM_Wall_SIDE_i) so that every piece
is its own box collider; door and window openings are real gaps with frames, lintels and
sills. Each wall face takes the wall material of the room it faces (exterior when none).
"""
import json
import math

import bmesh
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import (G, to_game, rot, euler, face, uniq, Part, empty, export, hints, material, reset, clear_caches, args)  # noqa: E402

PLAN = json.load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "house_plan.json")))
MATS = PLAN["materials"]
SLAB = PLAN["slab"]
WALL_H = PLAN["wallHeight"]
CEIL_H = PLAN["ceilingHeight"]

DOOR = {"w": 0.9, "h": 2.1}
WINDOW = {"w": 1.2, "h": 1.2, "sill": 0.9}


def mat(name):
    d = dict(MATS[name])
    seed = sum(ord(c) * (i + 1) for i, c in enumerate(name)) % 10007
    return material(name, color=tuple(d.pop("color")), rough=d.pop("rough", 0.8), metal=d.pop("metal", 0.0),
                    tex=d.pop("tex", None), scale=d.pop("scale", 1.0), alpha=d.pop("alpha", None),
                    seed=seed, size=d.pop("size", 256), **{k: (tuple(v) if isinstance(v, list) else v)
                                                         for k, v in d.items()})


# ------------------------------------------------------------ rectangles

def subtract(rect, holes):
    """Rectangle minus holes, as a list of rectangles (grid cut, then merged along x)."""
    x0, z0, x1, z1 = rect
    xs = sorted({x0, x1} | {min(max(h[i], x0), x1) for h in holes for i in (0, 2)})
    zs = sorted({z0, z1} | {min(max(h[i], z0), z1) for h in holes for i in (1, 3)})
    out = []
    for j in range(len(zs) - 1):
        run = None
        for i in range(len(xs) - 1):
            cx, cz = (xs[i] + xs[i + 1]) / 2, (zs[j] + zs[j + 1]) / 2
            inside = any(h[0] < cx < h[2] and h[1] < cz < h[3] for h in holes)
            if not inside and xs[i + 1] - xs[i] > 1e-6:
                if run:
                    run[2] = xs[i + 1]
                else:
                    run = [xs[i], zs[j], xs[i + 1], zs[j + 1]]
            else:
                if run:
                    out.append(run)
                run = None
        if run:
            out.append(run)
    return [r for r in out if r[3] - r[1] > 1e-6]


def room_rects(room):
    rects = room.get("rects") or [room["rect"]]
    out = []
    for r in rects:
        out += subtract(r, room.get("cut", []))
    return out


def bbox(room):
    rs = room.get("rects") or [room["rect"]]
    return [min(r[0] for r in rs), min(r[1] for r in rs), max(r[2] for r in rs), max(r[3] for r in rs)]


def room_at(rooms, x, z):
    for r in rooms:
        for q in room_rects(r):
            if q[0] <= x < q[2] and q[1] <= z < q[3]:
                return r
    return None


# ------------------------------------------------------------ walls

def wall_line(w, room):
    b = bbox(room)
    side = w["side"]
    if side in "SN":
        c = w.get("z", b[1] if side == "S" else b[3])
        a0, a1 = w.get("span", [b[0], b[2]])
        return "x", c, a0, a1
    c = w.get("x", b[0] if side == "W" else b[2])
    a0, a1 = w.get("span", [b[1], b[3]])
    return "z", c, a0, a1


def assign_faces(faces, axis, mpos, mneg, mside, part):
    # axis: the wall runs along game x (faces +-z) or game z (faces +-x)
    for f in faces:
        n = to_game(f.normal)
        if axis == "x":
            m = mpos if n.z > 0.5 else mneg if n.z < -0.5 else mside
        else:
            m = mpos if n.x > 0.5 else mneg if n.x < -0.5 else mside
        f.material_index = part._mi(m)


def build_walls(st, rooms, E):
    skirt = {}
    for w in st["walls"]:
        room = next(r for r in rooms if r["name"] == w["room"])
        axis, c, a0, a1 = wall_line(w, room)
        t = w.get("t", 0.15)
        H = w.get("height", WALL_H)
        a0e, a1e = a0 - t / 2, a1 + t / 2
        ops = []
        for o in w.get("openings", []):
            d = dict(DOOR if o["kind"] in ("door", "arch") else WINDOW)
            d.update(o)
            ops.append(d)
        ops.sort(key=lambda o: o["at"])

        def P(u, v, n):  # along, up, across -> game xyz
            return (u, E + v, c + n) if axis == "x" else (c + n, E + v, u)

        def S(du, dv, dn):
            return (du, dv, dn) if axis == "x" else (dn, dv, du)

        def side_mat(u, sgn):
            x, z = (u, c + sgn * (t / 2 + 0.05)) if axis == "x" else (c + sgn * (t / 2 + 0.05), u)
            r = room_at(rooms, x, z)
            return r, mat(r["wall"] if r else PLAN["exterior"])

        pieces = []  # (u0, u1, v0, v1, kind)
        cur = a0e
        for o in ops:
            u0, u1 = o["at"] - o["w"] / 2, o["at"] + o["w"] / 2
            if u0 > cur + 1e-4:
                pieces.append((cur, u0, 0, H, "solid"))
            top = o["h"] + o.get("sill", 0) if o["kind"] == "window" else o["h"]
            if top < H:
                pieces.append((u0, u1, top, H, "lintel"))
            if o["kind"] == "window":
                pieces.append((u0, u1, 0, o["sill"], "sill"))
            cur = u1
        if a1e > cur + 1e-4:
            pieces.append((cur, a1e, 0, H, "solid"))
        base = "%s_%s_Wall_%s" % (st["name"], w["room"], w.get("name", w["side"]))
        if "span" in w and "name" not in w:
            base += "_%g" % w["span"][0]
        base = base.replace(".", "p").replace("-", "m")
        for i, (u0, u1, v0, v1, kind) in enumerate(pieces):
            um = (u0 + u1) / 2
            rp, mp = side_mat(um, +1)
            rn, mn = side_mat(um, -1)
            part = Part("%s_%d" % (base, i))
            faces = part.box(P(um, (v0 + v1) / 2, 0), S(u1 - u0, v1 - v0, t), mp)
            assign_faces(faces, axis, mp, mn, mp if rp else mn, part)
            ob = part.build(origin=P(um, 0, 0))
            hints(ob, collider="box", static=True)
            if kind in ("solid", "sill"):
                for r, sgn in ((rp, 1), (rn, -1)):
                    if r and r.get("skirting"):
                        skirt.setdefault(r["name"], []).append((axis, c + sgn * (t / 2 + 0.009), u0, u1))
        for j, o in enumerate(ops):
            opening_frame(st, base, j, o, axis, c, t, E, P, S, rooms)
    # skirting boards, one node per room
    sk = mat(PLAN["skirting"])
    for name, runs in sorted(skirt.items()):
        part = Part("%s_%s_Skirting" % (st["name"], name))
        for axis, cc, u0, u1 in runs:
            um = (u0 + u1) / 2
            if axis == "x":
                part.box((um, E + 0.05, cc), (u1 - u0, 0.1, 0.018), sk)
            else:
                part.box((cc, E + 0.05, um), (0.018, 0.1, u1 - u0), sk)
        hints(part.build(), collider="none", static=True)


def opening_marks(st, base, label, o, axis, P):
    """Where the scene puts the separate models: a door leaf's hinge (local +x along the
    wall, the leaf swings to local +z) and named markers such as the elevator's stop doors."""
    if o["kind"] == "door":
        m = empty("%s_%s_Hinge" % (base, label), P(o["at"] - o["w"] / 2, 0, 0), size=0.1)
        m.rotation_euler = euler(y=0 if axis == "x" else math.radians(-90))
    if o.get("marker"):
        m = empty("%s_%s" % (st["name"], o["marker"]), P(o["at"], 0, 0), size=0.1)
        front = o.get("facing", "+") == "+"
        yaw_deg = (0 if front else 180) if axis == "x" else (90 if front else -90)
        m.rotation_euler = euler(y=math.radians(yaw_deg))


def opening_frame(st, base, j, o, axis, c, t, E, P, S, rooms):
    kind = o["kind"]
    label = o.get("name", "%s%d" % ("Door" if kind != "window" else "Window", j))
    opening_marks(st, base, label, o, axis, P)
    if kind == "arch" and not o.get("frame"):
        return
    fm = mat(PLAN["frame"])
    part = Part("%s_%s_Frame" % (base, label))
    w, h = o["w"], o["h"]
    u0, u1 = o["at"] - w / 2, o["at"] + w / 2
    v0 = o.get("sill", 0) if kind == "window" else 0
    v1 = v0 + h
    cw, cd = 0.07, 0.02  # casing width and how far it stands proud
    jb, jh = (v0 - cw, v1 + cw) if kind == "window" else (v0, v1 + cw)
    for sgn in (1, -1):
        n = sgn * (t / 2 + cd / 2)
        for u in (u0 - cw / 2, u1 + cw / 2):
            part.box(P(u, (jb + jh) / 2, n), S(cw, jh - jb, cd), fm, bevel=0.005)
        part.box(P(o["at"], v1 + cw / 2, n), S(w, cw, cd), fm, bevel=0.005)
        if kind == "window":
            part.box(P(o["at"], v0 - cw / 2, n), S(w, cw, cd), fm, bevel=0.005)
    # linings inside the reveal
    lt = 0.02
    part.box(P(u0 + lt / 2, (v0 + v1) / 2, 0), S(lt, v1 - v0, t), fm)
    part.box(P(u1 - lt / 2, (v0 + v1) / 2, 0), S(lt, v1 - v0, t), fm)
    part.box(P(o["at"], v1 - lt / 2, 0), S(w, lt, t), fm)
    if kind == "window":
        part.box(P(o["at"], v0 + lt / 2, 0), S(w, lt, t + 0.06), fm)  # sill board
        if o.get("glass", True):
            # sash: frame bars and a cross of glazing bars
            for vv in (v0 + 0.03, v1 - 0.03, (v0 + v1) / 2):
                part.box(P(o["at"], vv, 0), S(w, 0.05, 0.05), fm)
            part.box(P(o["at"], (v0 + v1) / 2, 0), S(0.05, h, 0.05), fm)
    if kind == "door" and o.get("threshold", True):
        part.box(P(o["at"], 0.01, 0), S(w, 0.02, t), fm, bevel=0.005)
    ob = part.build(origin=P(o["at"], v0, 0))
    hints(ob, collider="none", static=True)
    if kind == "window" and o.get("glass", True):
        g = Part("%s_%s_Glass" % (base, label))
        g.box(P(o["at"], (v0 + v1) / 2, 0), S(w - 0.04, h - 0.04, 0.01), mat("glass"))
        hints(g.build(origin=P(o["at"], v0, 0)), collider="box", static=True)


# ------------------------------------------------------------ floors, ceilings

def slabs(name, rects, y0, y1, m, **hint):
    part = Part(name)
    for r in rects:
        part.box(((r[0] + r[2]) / 2, (y0 + y1) / 2, (r[1] + r[3]) / 2), (r[2] - r[0], y1 - y0, r[3] - r[1]), m)
    hints(part.build(), collider="box" if len(rects) == 1 else "mesh", static=True, **hint)


def build_floors(st, rooms, E):
    for r in rooms:
        rects = room_rects(r)
        if not r.get("noFloor"):
            fr = [q for rr in rects for q in subtract(rr, r.get("holes", []))]
            slabs("%s_%s_Floor" % (st["name"], r["name"]), fr, E - SLAB, E, mat(r["floor"]), nav=True)
        if not r.get("noCeiling"):
            cr = [q for rr in rects for q in subtract(rr, r.get("ceilingHoles", []))]
            slabs("%s_%s_Ceiling" % (st["name"], r["name"]), cr, E + CEIL_H, E + CEIL_H + SLAB,
                  mat(r.get("ceiling", "plaster")))


# ------------------------------------------------------------ stairs

def steps(name, x0, x1, z0, dz, y0, n, r, tread, m, solid_to=None, slab=0.14):
    """n risers from y0, going along z by dz (+1/-1) from z0; n-1 treads, the last riser
    lands on whatever is at the far end."""
    part = Part(name)
    for i in range(1, n):
        top = y0 + i * r
        za, zb = z0 + dz * (i - 1) * tread, z0 + dz * i * tread
        bot = solid_to if solid_to is not None else top - r - slab
        part.box(((x0 + x1) / 2, (top + bot) / 2, (za + zb) / 2), (x1 - x0, top - bot, abs(zb - za) + 0.02), m,
                 bevel=0.008)
    if solid_to is None:
        # a plastered soffit under the sawtooth, so from below it reads as one flight
        za, zb = z0, z0 + dz * (n - 1) * tread
        ya, yb = y0 - slab - 0.02, y0 + (n - 2) * r - slab - 0.02
        zc, yc = (za + zb) / 2, (ya + yb) / 2
        L = math.hypot(zb - za, yb - ya)
        f = part.box(((x0 + x1) / 2, yc, zc), (x1 - x0, 0.05, L), mat("plaster"))
        bmesh.ops.rotate(part.bm, verts=uniq(v for ff in f for v in ff.verts), cent=G((x0 + x1) / 2, yc, zc),
                         matrix=rot(math.atan2(yb - ya, -(zb - za)), "x", 3))
    ob = part.build(origin=((x0 + x1) / 2, y0, z0))
    hints(ob, collider="mesh", static=True, nav=True)
    return ob


def build_stairs(st, E):
    sm = mat(PLAN["stair"])
    for s in st.get("stairs", []):
        name = "%s_%s" % (st["name"], s["name"])
        if s.get("kind") == "straight":
            n = round(s["rise"] / s.get("riser", 0.18))
            steps(name, s["x"][0], s["x"][1], s["zStart"], s["dir"], E, n, s["rise"] / n, s["tread"], sm)
            # strings either side so it reads as a loft stair
            run = (n - 1) * s["tread"]
            ang = math.degrees(math.atan2(s["rise"], run + s["tread"]))
            part = Part(name + "_Strings")
            for x in s["x"]:
                zc = s["zStart"] + s["dir"] * run / 2
                L = math.hypot(run + s["tread"], s["rise"])
                f = part.box((x, E + s["rise"] / 2, zc), (0.04, 0.2, L), sm, bevel=0.005)
                bmesh.ops.rotate(part.bm, verts=uniq(v for ff in f for v in ff.verts), cent=G(x, E + s["rise"] / 2, zc),
                                 matrix=rot(math.atan2(s["rise"], -s["dir"] * (run + s["tread"])), "x", 3))
            hints(part.build(), collider="none", static=True)
            continue
        rise = PLAN.get("storeyHeight", 2.8) / 2
        n = round(rise / 0.18)
        r = rise / n
        tread = 0.28
        x0, x1 = s["x"]
        spine = 0.06
        xm = (x0 + x1) / 2
        wa = (x0 + 0.075, xm - spine / 2)
        wb = (xm + spine / 2, x1 - 0.075)
        zs = s["zStart"]
        zl = zs + (n - 1) * tread
        # solid down to the floor only where nothing runs underneath (the lowest flight)
        steps(name + "_FlightA", wa[0], wa[1], zs, +1, E, n, r, tread, sm, solid_to=E if s.get("solid") else None)
        steps(name + "_FlightB", wb[0], wb[1], zl, -1, E + rise, n, r, tread, sm)
        zn = s["wallN"] - 0.075
        p = Part(name + "_Landing")
        p.box((xm, E + rise - 0.07, (zl + zn) / 2), (x1 - x0 - 0.15, 0.14, zn - zl), sm, bevel=0.008)
        hints(p.build(), collider="box", static=True, nav=True)
        p = Part(name + "_Spine")
        p.box((xm, E + WALL_H / 2, (zs + zl) / 2), (spine, WALL_H, zl - zs), mat("plaster"))
        hints(p.build(), collider="box", static=True)
        # handrail on the spine, following the flights
        hr = Part(name + "_Handrail")
        fm = mat(PLAN["frame"])
        for (xa, y0, za, zb) in ((xm - spine / 2 - 0.04, E, zs, zl), (xm + spine / 2 + 0.04, E + rise, zl, zs)):
            L = math.hypot(zb - za, rise)
            f = hr.box((xa, y0 + rise / 2 + 0.9, (za + zb) / 2), (0.05, 0.05, L), fm, bevel=0.01)
            ang = math.atan2(rise, -(zb - za))
            bmesh.ops.rotate(hr.bm, verts=uniq(v for ff in f for v in ff.verts),
                             cent=G(xa, y0 + rise / 2 + 0.9, (za + zb) / 2), matrix=rot(ang, "x", 3))
        hints(hr.build(), collider="none", static=True)


def build_railings(st, E):
    fm = mat(PLAN["frame"])
    for rl in st.get("railings", []):
        part = Part("%s_%s" % (st["name"], rl["name"]))
        pts = rl["points"]
        for (xa, za), (xb, zb) in zip(pts, pts[1:]):
            L = math.hypot(xb - xa, zb - za)
            cx, cz = (xa + xb) / 2, (za + zb) / 2
            along_x = abs(xb - xa) > abs(zb - za)
            S = (lambda a, b, c: (a, b, c)) if along_x else (lambda a, b, c: (c, b, a))
            part.box((cx, E + 1.0, cz), S(L + 0.06, 0.06, 0.07), fm, bevel=0.01)
            part.box((cx, E + 0.1, cz), S(L, 0.04, 0.05), fm)
            k = max(2, int(L / 0.12))
            for i in range(k + 1):
                t = i / k
                part.box((xa + (xb - xa) * t, E + 0.55, za + (zb - za) * t), (0.03, 0.9, 0.03), fm)
        hints(part.build(), collider="mesh", static=True)


def build_hatch(st, E):
    h = st.get("hatch")
    if not h:
        return
    x0, z0, x1, z1 = h["rect"]
    fm = mat(PLAN["frame"])
    part = Part("%s_%s_Frame" % (st["name"], h["name"]))
    y = E + CEIL_H - 0.05
    for (cx, cz, sx, sz) in (((x0 + x1) / 2, z0, x1 - x0 + 0.1, 0.05), ((x0 + x1) / 2, z1, x1 - x0 + 0.1, 0.05),
                             (x0, (z0 + z1) / 2, 0.05, z1 - z0), (x1, (z0 + z1) / 2, 0.05, z1 - z0)):
        part.box((cx, y, cz), (sx, 0.3, sz), fm, bevel=0.005)
    hints(part.build(), collider="none", static=True)


def build_pits(st, rooms, E):
    for p in st.get("pits", []):
        x0, z0, x1, z1 = p["rect"]
        d = p["depth"]
        cm = mat("concrete_dark")
        part = Part("%s_%s_Walls" % (st["name"], p["name"]))
        t = 0.2
        part.box(((x0 + x1) / 2, E - d / 2, z0 - t / 2), (x1 - x0 + 2 * t, d, t), cm)
        part.box(((x0 + x1) / 2, E - d / 2, z1 + t / 2), (x1 - x0 + 2 * t, d, t), cm)
        part.box((x0 - t / 2, E - d / 2, (z0 + z1) / 2), (t, d, z1 - z0), cm)
        part.box((x1 + t / 2, E - d / 2, (z0 + z1) / 2), (t, d, z1 - z0), cm)
        hints(part.build(), collider="mesh", static=True)
        b = Part("%s_%s_Bottom" % (st["name"], p["name"]))
        b.box(((x0 + x1) / 2, E - d - 0.1, (z0 + z1) / 2), (x1 - x0, 0.2, z1 - z0), mat("concrete_dark"))
        hints(b.build(), collider="box", static=True)
        if p.get("rail"):
            rm = mat("rusty_metal")
            rail = Part("%s_%s_Rail" % (st["name"], p["name"]))
            m = 0.15
            corners = [(x0 - m, z0 - m), (x1 + m, z0 - m), (x1 + m, z1 + m), (x0 - m, z1 + m)]
            for i, (a, b2) in enumerate(zip(corners, corners[1:] + corners[:1])):
                L = math.hypot(b2[0] - a[0], b2[1] - a[1])
                along_x = abs(b2[0] - a[0]) > 1e-6
                cx, cz = (a[0] + b2[0]) / 2, (a[1] + b2[1]) / 2
                rail.cyl((a[0], E + 0.5, a[1]), 0.025, 1.0, rm, seg=8)
                if i == 2:
                    # the broken side: a stub and a rail hanging down into the pit
                    rail.cyl((a[0] + (b2[0] - a[0]) * 0.15, E + 0.95, cz), 0.02, L * 0.3, rm, axis="x" if along_x else "z", seg=8)
                    rail.cyl((cx + 0.2, E - 0.3, cz - 0.05), 0.02, 1.3, rm, axis="y", seg=8)
                    continue
                for y in (0.95, 0.5):
                    rail.cyl((cx, E + y, cz), 0.02, L, rm, axis="x" if along_x else "z", seg=8)
            hints(rail.build(), collider="mesh", static=True)


def build_roof(st, E):
    rf = st.get("roof")
    if not rf:
        return
    x0, z0, x1, z1 = rf["rect"]
    k, rh = rf["knee"], rf["ridge"]
    xm = (x0 + x1) / 2
    im, om = mat(rf["material"]), mat(rf["outside"])
    ex = mat(PLAN["exterior"])
    part = Part("%s_Roof" % st["name"])
    th = 0.12
    for (xa, xb) in ((x0, xm), (x1, xm)):
        # inner face (boards) and outer face (slates), thickness th
        part.poly([(xa, E + k, z0), (xa, E + k, z1), (xm, E + rh, z1), (xm, E + rh, z0)][:: 1 if xa < xm else -1], im)
        part.poly([(xa, E + k + th, z0), (xm, E + rh + th, z0), (xm, E + rh + th, z1), (xa, E + k + th, z1)][:: 1 if xa < xm else -1], om)
    bm = part.bm
    # flip so the boards face inwards (down) and slates outwards
    for f in bm.faces:
        up = f.normal.z
        inner = f.material_index == part._mi(im)
        if (inner and up > 0) or (not inner and up < 0):
            f.normal_flip()
    hints(part.build(), collider="mesh", static=True)
    gab = Part("%s_Gables" % st["name"])
    prof = [(x0, E), (x1, E), (x1, E + k), (xm, E + rh), (x0, E + k)]
    for z, sgn in ((z0, -1), (z1, 1)):
        lo = [gab.bm.verts.new(G(x, y, z)) for x, y in prof]
        hi = [gab.bm.verts.new(G(x, y, z + sgn * 0.15)) for x, y in prof]  # flush with the wall face
        fs = [face(gab.bm, lo), face(gab.bm, hi[::-1])]
        for i in range(len(prof)):
            j = (i + 1) % len(prof)
            fs.append(face(gab.bm, (lo[i], lo[j], hi[j], hi[i])))
        bmesh.ops.recalc_face_normals(gab.bm, faces=fs)
        gab._tag(fs, ex)
        gab._tag(fs[:1], im)
    for x, sgn in ((x0, 1), (x1, -1)):
        gab.box((x + sgn * 0.06, E + k / 2, (z0 + z1) / 2), (0.12, k, z1 - z0), im)
    # rafters, where the eye goes when the torch sweeps the attic
    for i in range(12):
        z = z0 + 0.3 + i * (z1 - z0 - 0.6) / 11
        for xa in (x0, x1):
            L = math.hypot(xm - xa, rh - k)
            ang = math.atan2(rh - k, abs(xm - xa))
            f = gab.box(((xa + xm) / 2, E + (k + rh) / 2 - 0.08, z), (L, 0.14, 0.07), im)
            bmesh.ops.rotate(gab.bm, verts=uniq(v for ff in f for v in ff.verts),
                             cent=G((xa + xm) / 2, E + (k + rh) / 2 - 0.08, z),
                             matrix=rot(ang if xa < xm else -ang, "z", 3))
    hints(gab.build(), collider="mesh", static=True)


def build_gate(st, E):
    g = st.get("gate")
    if not g:
        return
    m = mat("garage_gate")
    part = Part(g["name"])
    w, h = g["w"] - 0.04, g["h"] - 0.02
    part.box((g["at"], E + h / 2 + 0.01, g["z"]), (w, h, 0.05), m, bevel=0.01)
    for i in range(1, 8):
        part.box((g["at"], E + i * h / 8, g["z"] - 0.03), (w, 0.03, 0.02), m)
    part.box((g["at"], E + 1.0, g["z"] - 0.05), (0.3, 0.04, 0.04), mat("frame_wood"), bevel=0.01)
    ob = part.build(origin=(g["at"], E + h, g["z"]))
    hints(ob, collider="box")


def build_elevator_marks(st, E):
    el = PLAN["elevator"]
    x0, z0, x1, z1 = el["rect"]
    for i, s in enumerate(el["stops"]):
        if s["storey"] == st["name"]:
            empty("Elevator_Stop_%d" % (i + 1), ((x0 + x1) / 2, s["y"], (z0 + z1) / 2))


def build_storey(st):
    reset()
    clear_caches()
    E = st["floor"]
    rooms = st["rooms"]
    root_rooms = rooms
    build_floors(st, root_rooms, E)
    build_walls(st, root_rooms, E)
    build_stairs(st, E)
    build_railings(st, E)
    build_hatch(st, E)
    build_pits(st, root_rooms, E)
    build_roof(st, E)
    build_gate(st, E)
    build_elevator_marks(st, E)
    export(st["file"])


if __name__ == "__main__":
    only = set(args())
    for st in PLAN["storeys"]:
        if not only or st["file"] in only:
            build_storey(st)
