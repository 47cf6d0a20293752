"""Shared helpers for the model generators (run inside Blender).

Every generator works in game coordinates: X east, Y up, Z north (the plan's metres).
The game is left-handed and Blender right-handed, so a game point (x, y, z) lives at
Blender (-x, -z, y): the glTF exporter writes (-x, y, z), and the engine's loader mirrors
glTF's X into its own frame, which gives the game's (x, y, z) again. In Blender the house is
the plan turned half-way round (game east is Blender -X, north is Blender -Y), unmirrored.
The mapping reverses orientation in the numbers, so rotations about game axes change their
sense and faces listed from game points are wound the other way round. All conversion goes
through the matrix C and the helpers below (G, to_game, rot, yaw, euler, face) and nowhere
else.
"""
import math
import os
import sys

import bmesh
import bpy
import numpy as np
from mathutils import Matrix, Vector

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "assets", "models")


def args():
    return sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []


C = Matrix(((-1, 0, 0), (0, 0, -1), (0, 1, 0)))  # game (x, y, z) -> Blender (-x, -z, y)
C_INV = C.inverted()
FLIP = C.determinant() < 0  # the mapping turns counter-clockwise windings clockwise


def G(x, y, z):
    """Game point -> Blender point."""
    return C @ Vector((x, y, z))


def to_game(v):
    """Blender vector (a normal, an offset) -> game vector."""
    return C_INV @ Vector(v)


def rot(angle, axis, size=4):
    """Rotation by angle (radians) about a game axis ("x", "y", "z"), as a Blender matrix.
    In game numbers it is the usual matrix: about y, x turns towards -z; about x, y towards
    z; about z, x towards y."""
    m = C @ Matrix.Rotation(angle, 3, axis.upper()) @ C_INV
    return m if size == 3 else m.to_4x4()


def yaw(deg):
    """Rotation about the game's up axis by deg degrees (x turns towards -z)."""
    return rot(math.radians(deg), "y")


def euler(x=0.0, y=0.0, z=0.0):
    """Blender rotation_euler (radians, XYZ) for turns about the game's x, y and z axes,
    in the sense of rot(). Channel by channel, so that keyed clips may run past a full turn;
    exact for a turn about one axis (two axes: in Blender's XYZ order of the channels)."""
    out = [0.0, 0.0, 0.0]
    for i, a in enumerate((x, y, z)):
        b = C.col[i]
        k = max(range(3), key=lambda j: abs(b[j]))
        out[k] = a * (1 if b[k] > 0 else -1) * (-1 if FLIP else 1)
    return tuple(out)


def face(bm, verts):
    """A BMesh face from vertices listed counter-clockwise seen from the front in game space."""
    return bm.faces.new(list(verts)[::-1] if FLIP else list(verts))


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    sc = bpy.context.scene
    sc.render.fps = 24
    sc.frame_start = 0
    sc.frame_end = 48
    sc.frame_set(0)


# ---------------------------------------------------------------- textures
# Numpy images, rows top to bottom, values 0..1 (sRGB), always tileable so that
# world-space UVs repeat without seams.

def _rng(seed):
    return np.random.default_rng(seed)


def vnoise(n, k, rng, ky=None):
    """Periodic value noise, n x n pixels, k x ky lattice cells."""
    ky = ky or k
    lat = rng.random((ky, k))
    def axis(cells):
        c = np.arange(n) * cells / n
        i0 = np.floor(c).astype(int)
        f = c - i0
        f = f * f * (3 - 2 * f)
        return i0 % cells, (i0 + 1) % cells, f
    x0, x1, fx = axis(k)
    y0, y1, fy = axis(ky)
    a = lat[np.ix_(y0, x0)]
    b = lat[np.ix_(y0, x1)]
    c = lat[np.ix_(y1, x0)]
    d = lat[np.ix_(y1, x1)]
    fx = fx[None, :]
    fy = fy[:, None]
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy


def fbm(n, rng, base=4, octaves=5, ky=None):
    out = np.zeros((n, n))
    amp, tot = 1.0, 0.0
    for o in range(octaves):
        k = base * 2 ** o
        out += amp * vnoise(n, k, rng, None if ky is None else ky * 2 ** o)
        tot += amp
        amp *= 0.5
    return out / tot


def tint(v, c0, c1):
    v = np.clip(v, 0, 1)[..., None]
    return np.array(c0) * (1 - v) + np.array(c1) * v


def tex_wood(n, rng, c0=(0.30, 0.17, 0.08), c1=(0.52, 0.33, 0.17), rings=9.0):
    # grain runs along the image's x (u) axis
    warp = fbm(n, rng, 2, 4)
    y = np.arange(n)[:, None] / n
    streak = fbm(n, rng, 1, 5, ky=8)
    g = np.sin((y * rings + warp * 1.5 + streak * 0.6) * 2 * math.pi) * 0.5 + 0.5
    g = g ** 3 * 0.6 + fbm(n, rng, 8, 3, ky=64) * 0.4
    return tint(g, c0, c1)


def tex_planks(n, rng, c0, c1, rows=4, gap=(0.10, 0.06, 0.03)):
    img = tex_wood(n, rng, c0, c1, rings=rows * 3)
    y = np.arange(n)
    row = (y * rows) // n
    shade = 0.8 + 0.35 * rng.random(rows)
    img *= shade[row][:, None, None]
    # butt joints, staggered per row
    x = np.arange(n)[None, :]
    offs = (rng.random(rows) * n).astype(int)
    joint = ((x + offs[row][:, None]) % n) < max(1, n // 128)
    seam = ((y * rows) % n) < max(1, n // 128)
    img[seam, :] = gap
    img[joint] = gap
    return np.clip(img, 0, 1)


def stains(n, rng, img, color=(0.35, 0.28, 0.12), amount=0.45, thresh=0.62):
    s = fbm(n, rng, 2, 5)
    m = np.clip((s - thresh) / (1 - thresh), 0, 1) ** 0.7 * amount
    # darker rims where water dried
    rim = np.exp(-((s - thresh) / 0.015) ** 2) * amount * 0.6
    m = np.clip(m + rim, 0, 1)[..., None]
    return img * (1 - m) + np.array(color) * m * img * 1.6


def tex_wallpaper(n, rng, base, ink, motif=8):
    y, x = np.mgrid[0:n, 0:n] / n
    stripes = (np.sin(x * motif * 2 * math.pi) * 0.5 + 0.5) ** 8
    cx = (x * motif) % 1 - 0.5
    cy = (y * motif / 2 + 0.25 * ((x * motif).astype(int) % 2)) % 1 - 0.5
    petal = np.cos(np.arctan2(cy, cx) * 4) * 0.07 + 0.16
    flower = (np.hypot(cx * 1.4, cy) < petal).astype(float)
    pat = np.clip(stripes * 0.6 + flower, 0, 1)
    img = tint(pat, base, ink)
    img *= (0.9 + 0.12 * fbm(n, rng, 4, 4))[..., None]
    return np.clip(stains(n, rng, img), 0, 1)


def tex_tiles(n, rng, c0, c1, count=8, grout=(0.55, 0.55, 0.5), grime=0.3):
    y, x = np.mgrid[0:n, 0:n]
    tid = (y * count // n) * count + (x * count // n)
    var = rng.random(count * count)
    img = tint(var[tid], c0, c1)
    img *= (0.93 + 0.07 * fbm(n, rng, 16, 2))[..., None]
    g = ((x * count) % n < 2 * count) | ((y * count) % n < 2 * count)
    img[g] = grout
    dirt = fbm(n, rng, 3, 4)
    img *= (1 - grime * np.clip(dirt - 0.45, 0, 1) * 2)[..., None]
    return np.clip(img, 0, 1)


def tex_plaster(n, rng, c, cracks=True):
    v = fbm(n, rng, 4, 6)
    img = tint(v, np.array(c) * 0.82, np.array(c) * 1.05)
    if cracks:
        r = fbm(n, rng, 3, 5)
        line = np.exp(-((r - 0.5) / 0.006) ** 2) * (fbm(n, rng, 2, 3) > 0.55)
        img *= (1 - 0.3 * line)[..., None]
    return np.clip(stains(n, rng, img, amount=0.3, thresh=0.68), 0, 1)


def tex_concrete(n, rng, c=(0.45, 0.44, 0.42)):
    v = fbm(n, rng, 6, 6) * 0.7 + rng.random((n, n)) * 0.3
    img = tint(v, np.array(c) * 0.7, np.array(c) * 1.15)
    return np.clip(stains(n, rng, img, color=(0.2, 0.2, 0.18), amount=0.5, thresh=0.6), 0, 1)


def tex_rust(n, rng, base=(0.35, 0.36, 0.38)):
    metal = tint(fbm(n, rng, 8, 4), np.array(base) * 0.7, base)
    r = fbm(n, rng, 3, 6)
    m = np.clip((r - 0.45) * 3, 0, 1)[..., None]
    rust = tint(fbm(n, rng, 16, 3), (0.30, 0.12, 0.04), (0.62, 0.30, 0.10))
    return np.clip(metal * (1 - m) + rust * m, 0, 1)


def tex_brick(n, rng, c0=(0.36, 0.14, 0.09), c1=(0.55, 0.25, 0.15), rows=8, mortar=(0.5, 0.48, 0.44)):
    y, x = np.mgrid[0:n, 0:n]
    bh = n // rows
    bw = bh * 2
    row = y // bh
    xs = x + (row % 2) * (bw // 2)
    bid = row * 97 + xs // bw
    var = rng.random(bid.max() + 1)
    img = tint(var[bid] * 0.7 + 0.3 * fbm(n, rng, 16, 3), c0, c1)
    g = ((y % bh) < 2) | ((xs % bw) < 2)
    img[g] = mortar
    return np.clip(stains(n, rng, img, color=(0.1, 0.12, 0.08), amount=0.5), 0, 1)


def tex_noise(n, rng, c0, c1, base=8, octaves=4):
    return tint(fbm(n, rng, base, octaves), c0, c1)


def tex_fabric(n, rng, c0, c1, check=8):
    y, x = np.mgrid[0:n, 0:n] / n
    a = (np.sin(x * n * math.pi / 2) * np.sin(y * n * math.pi / 2)) * 0.5 + 0.5
    chk = ((x * check).astype(int) + (y * check).astype(int)) % 2
    img = tint(chk * 0.7 + a * 0.3, c0, c1)
    return np.clip(stains(n, rng, img, amount=0.25, thresh=0.7), 0, 1)


def tex_knit(n, rng, c0, c1, ribs=24, rows=48):
    """Knitwear: vertical ribs of little v-shaped stitches, with wear."""
    y, x = np.mgrid[0:n, 0:n] / n
    u = (x * ribs) % 1
    v = (y * rows + np.abs(u - 0.5)) % 1
    st = (np.sin(u * math.pi) ** 0.6) * (0.55 + 0.45 * np.sin(v * math.pi))
    img = tint(st * 0.8 + fbm(n, rng, 4, 4) * 0.35, c0, c1)
    return np.clip(stains(n, rng, img, amount=0.2, thresh=0.7), 0, 1)


def tex_folds(n, rng, c0, c1):
    """Heavy cloth hanging in folds: soft vertical streaks over a fine weave."""
    y, x = np.mgrid[0:n, 0:n] / n
    folds = fbm(n, rng, 6, 3, ky=1)
    weave = (np.sin(x * n * math.pi / 2) * np.sin(y * n * math.pi / 2)) * 0.5 + 0.5
    img = tint(folds * 0.85 + weave * 0.15, c0, c1)
    return np.clip(stains(n, rng, img, color=(0.2, 0.18, 0.15), amount=0.2, thresh=0.72), 0, 1)


def tex_grass(n, rng):
    v = fbm(n, rng, 8, 5) * 0.6 + rng.random((n, n)) * 0.4
    return tint(v, (0.05, 0.09, 0.04), (0.16, 0.22, 0.09))


def tex_gravel(n, rng):
    v = fbm(n, rng, 32, 2) * 0.6 + rng.random((n, n)) * 0.4
    return tint(v, (0.25, 0.23, 0.2), (0.55, 0.52, 0.46))


def tex_stone(n, rng, c=(0.42, 0.41, 0.38), count=5):
    # irregular cobbles: cellular distance to jittered points, periodic
    pts = (np.stack(np.mgrid[0:count, 0:count], -1).reshape(-1, 2) + rng.random((count * count, 2))) / count
    y, x = np.mgrid[0:n, 0:n] / n
    d1 = np.full((n, n), 9.0)
    d2 = np.full((n, n), 9.0)
    shade = np.zeros((n, n))
    sv = rng.random(len(pts))
    for i, (py, px) in enumerate(pts):
        dx = np.abs(x - px); dx = np.minimum(dx, 1 - dx)
        dy = np.abs(y - py); dy = np.minimum(dy, 1 - dy)
        d = np.hypot(dx, dy)
        closer = d < d1
        d2 = np.where(closer, d1, np.minimum(d2, d))
        shade = np.where(closer, sv[i], shade)
        d1 = np.where(closer, d, d1)
    edge = np.clip((d2 - d1) * count * 6, 0, 1)
    img = tint(shade * 0.5 + fbm(n, rng, 8, 3) * 0.5, np.array(c) * 0.7, np.array(c) * 1.2)
    return np.clip(img * (0.35 + 0.65 * edge)[..., None], 0, 1)


def tex_bark(n, rng):
    v = fbm(n, rng, 4, 5, ky=1)
    v = (np.sin(np.arange(n)[None, :] / n * 24 * math.pi + v * 8) * 0.5 + 0.5) * 0.6 + 0.4 * fbm(n, rng, 8, 3)
    return tint(v, (0.08, 0.06, 0.04), (0.25, 0.19, 0.13))


# ---------------------------------------------------------------- materials

_mats = {}


def _image(name, arr):
    n = arr.shape[0]
    img = bpy.data.images.new(name, n, n, alpha=False)
    rgba = np.ones((n, n, 4), dtype=np.float32)
    rgba[..., :3] = arr[::-1]  # Blender rows run bottom to top
    img.pixels.foreach_set(rgba.ravel())
    img.file_format = "PNG"
    img.pack()
    return img


def material(name, color=(0.8, 0.8, 0.8), rough=0.8, metal=0.0, tex=None, scale=1.0,
             emission=None, alpha=None, seed=1, size=256, **kw):
    """A Principled material; tex names a generator above (without 'tex_'), baked to an
    embedded PNG. scale: metres that one repeat of the texture covers."""
    if name in _mats:
        return _mats[name]
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    nt = m.node_tree
    p = nt.nodes["Principled BSDF"]
    p.inputs["Base Color"].default_value = (*[c ** 2.2 for c in color], 1)
    p.inputs["Roughness"].default_value = rough
    p.inputs["Metallic"].default_value = metal
    if tex:
        arr = globals()["tex_" + tex](size, _rng(seed), **kw)
        t = nt.nodes.new("ShaderNodeTexImage")
        t.image = _image(name + "_tex", arr)
        t.interpolation = "Linear"
        nt.links.new(t.outputs["Color"], p.inputs["Base Color"])
    if emission:
        p.inputs["Emission"].default_value = (*[c ** 2.2 for c in emission], 1)
        p.inputs["Emission Strength"].default_value = 1.0
    if alpha is not None:
        p.inputs["Alpha"].default_value = alpha
        m.blend_method = "BLEND"
        m.shadow_method = "NONE"
    m["uvscale"] = scale
    # viewport colour for Workbench renders
    m.diffuse_color = (*[c ** 2.2 for c in color], 1 if alpha is None else alpha)
    _mats[name] = m
    return m


def clear_caches():
    _mats.clear()


# ---------------------------------------------------------------- meshes

def uniq(items):
    """Distinct items in first-seen order (sets of BMesh elements iterate by address,
    which would make the output differ from run to run)."""
    return list(dict.fromkeys(items))


class Part:
    """Collects primitives (in game coordinates) into one mesh object."""

    def __init__(self, name):
        self.name = name
        self.bm = bmesh.new()
        self.mats = []
        self.fit = self.bm.faces.layers.int.new("fit")

    def _mi(self, mat):
        if mat not in self.mats:
            self.mats.append(mat)
        return self.mats.index(mat)

    def _tag(self, faces, mat, fit=False):
        mi = self._mi(mat)
        for f in faces:
            f.material_index = mi
            f[self.fit] = 1 if fit else 0

    def box(self, c, s, mat, bevel=0.0, rot=0.0, fit=False, faces_skip=()):
        """Box centred at game point c with game size s=(sx, sy, sz); rot: yaw degrees."""
        M = Matrix.Translation(G(*c)) @ yaw(rot) @ Matrix.Diagonal((s[0], s[2], s[1], 1))
        r = bmesh.ops.create_cube(self.bm, size=1.0, matrix=M)
        verts = r["verts"]
        faces = uniq(f for v in verts for f in v.link_faces)
        if bevel > 0:
            edges = uniq(e for v in verts for e in v.link_edges)
            res = bmesh.ops.bevel(self.bm, geom=verts + edges, offset=bevel, segments=1 if bevel < 0.02 else 2,
                                  affect="EDGES", profile=0.5, clamp_overlap=True)
            faces = uniq([f for v in res["verts"] for f in v.link_faces] + [f for f in faces if f.is_valid]
                         + list(res["faces"]))
            faces = [f for f in faces if f.is_valid]
        self._tag(faces, mat, fit)
        return faces

    def cyl(self, c, r, h, mat, axis="y", seg=16, r2=None, rot=0.0, caps=True):
        """Cylinder (or cone with r2) centred at c along a game axis."""
        R = {"y": Matrix.Identity(4),  # game up == Blender Z
             "x": Matrix.Rotation(math.pi / 2, 4, "Y"),
             "z": Matrix.Rotation(math.pi / 2, 4, "X")}[axis]
        M = Matrix.Translation(G(*c)) @ yaw(rot) @ R
        res = bmesh.ops.create_cone(self.bm, cap_ends=caps, cap_tris=False, segments=seg,
                                    radius1=r, radius2=r if r2 is None else r2, depth=h, matrix=M)
        faces = uniq(f for v in res["verts"] for f in v.link_faces)
        self._tag(faces, mat)
        return faces

    def beam(self, p0, p1, r0, mat, r1=None, seg=8, caps=True):
        """Round bar (or taper) between two game points."""
        a, b = G(*p0), G(*p1)
        d = b - a
        q = Vector((0, 0, 1)).rotation_difference(d.normalized())
        M = Matrix.Translation((a + b) / 2) @ q.to_matrix().to_4x4()
        res = bmesh.ops.create_cone(self.bm, cap_ends=caps, cap_tris=False, segments=seg, radius1=r0,
                                    radius2=r0 if r1 is None else r1, depth=d.length, matrix=M)
        faces = uniq(f for v in res["verts"] for f in v.link_faces)
        self._tag(faces, mat)
        return faces

    def bar(self, p0, p1, w, h, mat, bevel=0.0):
        """Square-section bar between two game points (w across, h up)."""
        a, b = G(*p0), G(*p1)
        d = b - a
        L = d.length
        q = Vector((1, 0, 0)).rotation_difference(d.normalized())
        r = bmesh.ops.create_cube(self.bm, size=1.0, matrix=Matrix.Translation((a + b) / 2) @ q.to_matrix().to_4x4()
                                  @ Matrix.Diagonal((L, w, h, 1)))
        faces = uniq(f for v in r["verts"] for f in v.link_faces)
        self._tag(faces, mat)
        return faces

    def sphere(self, c, r, mat, seg=12, rings=8, scale=(1, 1, 1)):
        M = Matrix.Translation(G(*c)) @ Matrix.Diagonal((scale[0], scale[2], scale[1], 1))
        res = bmesh.ops.create_uvsphere(self.bm, u_segments=seg, v_segments=rings, radius=r, matrix=M)
        faces = uniq(f for v in res["verts"] for f in v.link_faces)
        self._tag(faces, mat)
        return faces

    def torus(self, c, R, r, mat, axis="y", seg=16, seg2=6, rot=0.0):
        """Ring round a game axis."""
        Rm = {"y": Matrix.Identity(4), "x": Matrix.Rotation(math.pi / 2, 4, "Y"),
              "z": Matrix.Rotation(math.pi / 2, 4, "X")}[axis]
        M = Matrix.Translation(G(*c)) @ yaw(rot) @ Rm
        vs = []
        for i in range(seg):
            a = 2 * math.pi * i / seg
            row = []
            for j in range(seg2):
                b = 2 * math.pi * j / seg2
                p = Vector(((R + r * math.cos(b)) * math.cos(a), (R + r * math.cos(b)) * math.sin(a), r * math.sin(b)))
                row.append(self.bm.verts.new(M @ p))
            vs.append(row)
        faces = []
        for i in range(seg):
            for j in range(seg2):
                a, b = vs[i][j], vs[(i + 1) % seg][j]
                c2, d = vs[(i + 1) % seg][(j + 1) % seg2], vs[i][(j + 1) % seg2]
                faces.append(self.bm.faces.new((a, b, c2, d)))
        self._tag(faces, mat)
        return faces

    def poly(self, pts, mat, fit=False):
        """One face from game points (counter-clockwise seen from the front)."""
        f = face(self.bm, [self.bm.verts.new(G(*p)) for p in pts])
        self._tag([f], mat, fit)
        return f

    def prism(self, pts2, y0, y1, mat, plane="xz"):
        """Extrude a polygon: plane 'xz' gives footprint (x, z) from y0 to y1;
        plane 'zy' gives a profile (z, y) extruded along x from y0 to y1."""
        def P(a, b, t):
            return (a, t, b) if plane == "xz" else (t, b, a)
        lo = [self.bm.verts.new(G(*P(a, b, y0))) for a, b in pts2]
        hi = [self.bm.verts.new(G(*P(a, b, y1))) for a, b in pts2]
        faces = [face(self.bm, lo[::-1]), face(self.bm, hi)]
        n = len(pts2)
        for i in range(n):
            j = (i + 1) % n
            faces.append(face(self.bm, (lo[i], lo[j], hi[j], hi[i])))
        bmesh.ops.recalc_face_normals(self.bm, faces=faces)
        self._tag(faces, mat)
        return faces

    def build(self, parent=None, origin=(0, 0, 0)):
        """Make the object. origin: game point that becomes the object's pivot."""
        bm = self.bm
        bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=1e-5)
        o = G(*origin)
        bmesh.ops.translate(bm, verts=bm.verts, vec=-o)
        uv = bm.loops.layers.uv.new("UVMap")
        for f in bm.faces:
            mat = self.mats[f.material_index]
            s = mat.get("uvscale", 1.0)
            n = f.normal
            ax = max(range(3), key=lambda i: abs(n[i]))
            if f[self.fit]:
                pts = [l.vert.co for l in f.loops]
                a, b = [(1, 2), (0, 2), (0, 1)][ax]
                lo = [min(p[a] for p in pts), min(p[b] for p in pts)]
                hi = [max(p[a] for p in pts), max(p[b] for p in pts)]
                for l in f.loops:
                    u = (l.vert.co[a] - lo[0]) / max(hi[0] - lo[0], 1e-6)
                    v = (l.vert.co[b] - lo[1]) / max(hi[1] - lo[1], 1e-6)
                    if (ax == 0 and n[0] < 0) or (ax == 1 and n[1] > 0):
                        u = 1 - u
                    l[uv].uv = (u, v)
                continue
            for l in f.loops:
                p = l.vert.co + o
                if ax == 0:
                    u, v = (p.y if n.x > 0 else -p.y), p.z
                elif ax == 1:
                    u, v = (-p.x if n.y > 0 else p.x), p.z
                else:
                    u, v = p.x, (p.y if n.z > 0 else -p.y)
                l[uv].uv = (u / s, v / s)
        me = bpy.data.meshes.new(self.name)
        bm.to_mesh(me)
        bm.free()
        for m in self.mats:
            me.materials.append(m)
        for p in me.polygons:
            p.use_smooth = False
        ob = bpy.data.objects.new(self.name, me)
        ob.location = o
        bpy.context.scene.collection.objects.link(ob)
        if parent is not None:
            ob.parent = parent
            ob.location = o - world_pos(parent)
        return ob


def world_pos(ob):
    """World position of an object built here (no rotations on parents)."""
    p = Vector(ob.location)
    while ob.parent is not None:
        ob = ob.parent
        p += ob.location
    return p


def smooth(ob, angle=40):
    """Smooth shading with an auto-smooth angle so bevels and cylinders look round."""
    me = ob.data
    for p in me.polygons:
        p.use_smooth = True
    me.use_auto_smooth = True
    me.auto_smooth_angle = math.radians(angle)
    return ob


def empty(name, pos=(0, 0, 0), parent=None, size=0.2):
    ob = bpy.data.objects.new(name, None)
    ob.empty_display_size = size
    bpy.context.scene.collection.objects.link(ob)
    ob.location = G(*pos)
    if parent is not None:
        ob.parent = parent
        ob.location = G(*pos) - world_pos(parent)
    return ob


def hints(ob, collider=None, static=None, nav=None, trigger=None, tag=None, layer=None,
          template=None, active=None):
    """Import hints read by the engine from node extras."""
    for k, v in (("collider", collider), ("static", static), ("navStatic", nav),
                 ("trigger", trigger), ("tag", tag), ("layer", layer),
                 ("template", template), ("active", active)):
        if v is not None:
            ob[k] = v
    return ob


def light(name, pos, color=(1.0, 0.8, 0.55), watts=25.0, radius=6.0, parent=None, kind="POINT"):
    ld = bpy.data.lights.new(name, kind)
    ld.color = color
    ld.energy = watts
    ld.shadow_soft_size = 0.05
    ld.use_custom_distance = True
    ld.cutoff_distance = radius
    ob = bpy.data.objects.new(name, ld)
    bpy.context.scene.collection.objects.link(ob)
    ob.location = G(*pos)
    if parent is not None:
        ob.parent = parent
        ob.location = G(*pos) - world_pos(parent)
    return ob


def clip(ob, name, keys, path="rotation_euler", interp="LINEAR"):
    """One animation clip on its own NLA track named after the clip.
    keys: [(frame, value)], value a 3-tuple in Blender's channel order (rotations made
    with euler(), locations from G())."""
    ad = ob.animation_data or ob.animation_data_create()
    act = bpy.data.actions.new(name)
    ad.action = act
    for fr, val in keys:
        setattr(ob, path, val)
        ob.keyframe_insert(path, frame=fr)
    for fc in act.fcurves:
        for kp in fc.keyframe_points:
            kp.interpolation = interp
    ad.action = None
    tr = ad.nla_tracks.new()
    tr.name = name
    st = tr.strips.new(name, 0, act)
    st.name = name
    tr.mute = True  # exported all the same (the exporter skips muted strips only); keeps the rest pose
    return act


def export(name, lights=False, anims=False, skins=False, anim_step=1):
    """anim_step: sample the clips every that many frames (the characters key every second
    frame); skinned models also leave out channels that never change (most bones only turn)."""
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".glb")
    bpy.context.scene.frame_set(0)
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", export_yup=True, export_extras=True,
        export_lights=lights, export_apply=True, export_cameras=False,
        export_animations=anims, export_nla_strips=True, export_force_sampling=True,
        export_frame_step=anim_step, export_optimize_animation_size=skins,
        export_current_frame=False, export_frame_range=False, export_colors=False,
        export_image_format="AUTO", export_materials="EXPORT", export_texcoords=True,
        export_normals=True, export_tangents=False, export_skins=skins, export_morph=False,
        use_selection=False, use_visible=False, use_renderable=False,
        use_active_collection=False, export_copyright="Wrong House")
    _fix_extras(path)
    print("wrote", path, os.path.getsize(path))
    return path


BOOL_HINTS = ("static", "navStatic", "trigger", "active")


def _canonical_vertices(doc, binchunk):
    """Blender's split normals carry run-to-run noise in the last bits (about 1e-8), and the
    exporter orders vertices by sorting their attributes, so the same mesh could come out in
    another vertex order. Round normals and put vertices in one sorted order, in place."""
    base = 8  # the BIN chunk's own header
    comp = {5126: np.float32, 5121: np.uint8, 5123: np.uint16, 5125: np.uint32}
    ncomp = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}

    def view(ai):
        a = doc["accessors"][ai]
        bv = doc["bufferViews"][a["bufferView"]]
        off = base + bv.get("byteOffset", 0) + a.get("byteOffset", 0)
        dt = np.dtype(comp[a["componentType"]])
        n = a["count"] * ncomp[a["type"]]
        arr = np.frombuffer(bytes(binchunk[off:off + n * dt.itemsize]), dtype=dt).copy()
        return arr.reshape(a["count"], ncomp[a["type"]]), off

    perm = {}
    done_idx = set()
    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            at = prim["attributes"]
            # skin attributes move with their vertices (and break ties between them)
            keys = [k for k in ("POSITION", "NORMAL", "TEXCOORD_0", "JOINTS_0", "WEIGHTS_0") if k in at]
            if "indices" not in prim or "NORMAL" not in at or prim.get("mode", 4) != 4:
                continue
            if at["POSITION"] not in perm:
                cols = {k: view(at[k]) for k in keys}
                nrm = np.round(cols["NORMAL"][0], 4) + 0.0
                cols["NORMAL"] = (nrm.astype(np.float32), cols["NORMAL"][1])
                table = np.concatenate([cols[k][0].astype(np.float64) for k in keys], axis=1)
                order = np.lexsort(table.T[::-1])
                inv = np.empty_like(order)
                inv[order] = np.arange(len(order))
                for k in keys:
                    arr, off = cols[k]
                    out = np.ascontiguousarray(arr[order]).tobytes()
                    binchunk[off:off + len(out)] = out
                perm[at["POSITION"]] = inv
            inv = perm[at["POSITION"]]
            if prim["indices"] in done_idx:
                continue
            done_idx.add(prim["indices"])
            idx, off = view(prim["indices"])
            tri = inv[idx.astype(np.int64)].reshape(-1, 3)
            # triangles too: each starts at its smallest index (winding kept), then sorted
            r = np.argmin(tri, axis=1)
            tri = np.stack([tri[np.arange(len(tri)), (r + k) % 3] for k in range(3)], axis=1)
            tri = tri[np.lexsort(tri.T[::-1])]
            out = tri.astype(idx.dtype).tobytes()
            binchunk[off:off + len(out)] = out


def _fix_extras(path):
    """Blender 3.4 stores boolean custom properties as integers; the hints are booleans.
    Material bookkeeping (uvscale) is ours only and is dropped."""
    import json
    import struct
    data = open(path, "rb").read()
    jlen = struct.unpack("<I", data[12:16])[0]
    doc = json.loads(data[20:20 + jlen])
    for n in doc.get("nodes", []):
        ex = n.get("extras")
        if ex:
            for k in BOOL_HINTS:
                if k in ex:
                    ex[k] = bool(ex[k])
    for m in doc.get("materials", []):
        m.pop("extras", None)
    rest = bytearray(data[20 + jlen:])
    _canonical_vertices(doc, rest)
    js = json.dumps(doc, separators=(",", ":"), sort_keys=False).encode()
    js += b" " * (-len(js) % 4)
    rest = bytes(rest)
    total = 12 + 8 + len(js) + len(rest)
    out = struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<I", len(js)) + b"JSON" + js + rest
    open(path, "wb").write(out)


def model(name, lights=False, anims=False, skins=False, anim_step=1):
    """Decorator: run a builder on an empty scene and export it as NAME.glb."""
    def wrap(fn):
        def run():
            reset()
            clear_caches()
            fn()
            export(name, lights=lights, anims=anims, skins=skins, anim_step=anim_step)
        run.model_name = name
        return run
    return wrap


def run_all(builders):
    only = set(args())
    for b in builders:
        if not only or b.model_name in only:
            b()


# ---------------------------------------------------------------- palette
# The shared look of furniture, fixtures and items: one definition per surface.
PALETTE = {
    "oak":      dict(color=(0.45, 0.3, 0.17), rough=0.55, tex="wood", scale=0.8, size=128,
                     c0=(0.28, 0.16, 0.07), c1=(0.5, 0.32, 0.16)),
    "walnut":   dict(color=(0.25, 0.15, 0.09), rough=0.5, tex="wood", scale=0.8, size=128,
                     c0=(0.12, 0.07, 0.04), c1=(0.3, 0.18, 0.1)),
    "pine":     dict(color=(0.6, 0.45, 0.28), rough=0.7, tex="wood", scale=0.8, size=128,
                     c0=(0.45, 0.3, 0.16), c1=(0.68, 0.52, 0.32)),
    "painted_wood": dict(color=(0.72, 0.7, 0.62), rough=0.6, tex="plaster", scale=1.0, size=128,
                         c=(0.74, 0.72, 0.64), cracks=False),
    "door_paint": dict(color=(0.35, 0.2, 0.14), rough=0.55, tex="wood", scale=1.2, size=128,
                       c0=(0.22, 0.11, 0.07), c1=(0.38, 0.2, 0.12)),
    "main_door": dict(color=(0.15, 0.22, 0.16), rough=0.5, tex="wood", scale=1.2, size=128,
                      c0=(0.08, 0.14, 0.1), c1=(0.16, 0.26, 0.18)),
    "brass":    dict(color=(0.78, 0.6, 0.25), rough=0.3, metal=1.0),
    "chrome":   dict(color=(0.8, 0.8, 0.82), rough=0.15, metal=1.0),
    "steel":    dict(color=(0.5, 0.52, 0.55), rough=0.4, metal=0.9),
    "black_metal": dict(color=(0.06, 0.06, 0.07), rough=0.5, metal=0.7),
    "rust":     dict(color=(0.4, 0.25, 0.15), rough=0.8, metal=0.5, tex="rust", scale=0.6, size=128),
    "cast_iron": dict(color=(0.12, 0.12, 0.13), rough=0.7, metal=0.8, tex="rust", scale=0.8, size=128,
                      base=(0.12, 0.12, 0.13)),
    "enamel":   dict(color=(0.9, 0.9, 0.86), rough=0.2),
    "enamel_green": dict(color=(0.35, 0.5, 0.4), rough=0.3),
    "plastic_black": dict(color=(0.04, 0.04, 0.04), rough=0.5),
    "rubber":   dict(color=(0.03, 0.03, 0.03), rough=0.9),
    "fabric_red": dict(color=(0.45, 0.1, 0.1), rough=1.0, tex="fabric", scale=0.5, size=128,
                       c0=(0.35, 0.07, 0.07), c1=(0.5, 0.12, 0.1)),
    "fabric_blue": dict(color=(0.2, 0.3, 0.5), rough=1.0, tex="fabric", scale=0.5, size=128,
                        c0=(0.15, 0.22, 0.4), c1=(0.7, 0.7, 0.75)),
    "fabric_green": dict(color=(0.2, 0.3, 0.2), rough=1.0, tex="fabric", scale=0.4, size=128,
                         c0=(0.15, 0.25, 0.15), c1=(0.22, 0.33, 0.2), check=16),
    "linen":    dict(color=(0.85, 0.82, 0.75), rough=1.0, tex="fabric", scale=1.0, size=128,
                     c0=(0.8, 0.77, 0.7), c1=(0.86, 0.84, 0.78), check=2),
    "leather":  dict(color=(0.3, 0.15, 0.08), rough=0.6, tex="noise", scale=0.5, size=128,
                     c0=(0.22, 0.1, 0.05), c1=(0.36, 0.18, 0.1)),
    "glass":    dict(color=(0.15, 0.2, 0.22), rough=0.05, alpha=0.35),
    "glass_green": dict(color=(0.1, 0.35, 0.15), rough=0.1, alpha=0.7),
    "mirror":   dict(color=(0.7, 0.75, 0.78), rough=0.05, metal=1.0),
    "paper":    dict(color=(0.85, 0.8, 0.68), rough=0.9),
    "rope":     dict(color=(0.55, 0.45, 0.3), rough=1.0, tex="noise", scale=0.2, size=64,
                     c0=(0.4, 0.32, 0.2), c1=(0.62, 0.52, 0.36), base=32, octaves=2),
    "stone":    dict(color=(0.45, 0.44, 0.4), rough=0.9, tex="stone", scale=1.0, size=256),
    "concrete": dict(color=(0.45, 0.44, 0.42), rough=0.95, tex="concrete", scale=1.5, size=128),
    "ceramic":  dict(color=(0.92, 0.9, 0.85), rough=0.25),
    "ceramic_blue": dict(color=(0.3, 0.4, 0.7), rough=0.25),
    "copper":   dict(color=(0.72, 0.4, 0.25), rough=0.35, metal=1.0),
    "lamp_glow": dict(color=(1.0, 0.85, 0.55), rough=0.5, emission=(1.0, 0.8, 0.5)),
    "car_paint": dict(color=(0.55, 0.42, 0.22), rough=0.4, metal=0.3, tex="noise", scale=2.0, size=128,
                      c0=(0.5, 0.38, 0.2), c1=(0.58, 0.45, 0.24)),
    "red_paint": dict(color=(0.6, 0.08, 0.06), rough=0.4, metal=0.2),
    "yellow_paint": dict(color=(0.85, 0.65, 0.1), rough=0.4),
    "horse_paint": dict(color=(0.85, 0.82, 0.75), rough=0.5, tex="plaster", scale=0.6, size=128,
                        c=(0.86, 0.83, 0.76), cracks=True),
    # items glow a little so they stand out from furniture in the dark
    "item_gold": dict(color=(0.95, 0.75, 0.2), rough=0.25, metal=1.0, emission=(0.35, 0.25, 0.05)),
    "item_cyan": dict(color=(0.1, 0.8, 0.9), rough=0.3, emission=(0.05, 0.6, 0.7)),
    "item_red":  dict(color=(0.9, 0.12, 0.08), rough=0.4, emission=(0.6, 0.05, 0.02)),
    "item_green": dict(color=(0.2, 0.9, 0.3), rough=0.4, emission=(0.1, 0.7, 0.15)),
    "item_orange": dict(color=(1.0, 0.45, 0.05), rough=0.4, emission=(0.8, 0.3, 0.0)),
    "led_red":  dict(color=(1.0, 0.1, 0.05), rough=0.3, emission=(1.0, 0.1, 0.05)),
    "led_green": dict(color=(0.1, 1.0, 0.2), rough=0.3, emission=(0.1, 1.0, 0.2)),
    "screen":   dict(color=(0.1, 0.3, 0.15), rough=0.2, emission=(0.15, 0.45, 0.2)),
}


def pal(name):
    """A palette material (seeded by its name, so it is the same in every model)."""
    seed = sum(ord(c) * (i + 1) for i, c in enumerate(name)) % 10007
    return material(name, seed=seed, **PALETTE[name])


def tex_portrait(n, rng, bg=(0.12, 0.1, 0.08), coat=(0.08, 0.06, 0.06), skin=(0.65, 0.5, 0.4)):
    """A dark oil portrait: a head and shoulders on a brown ground, with craquelure."""
    y, x = np.mgrid[0:n, 0:n] / n
    img = tint(fbm(n, rng, 3, 5), np.array(bg) * 0.7, np.array(bg) * 1.5)
    shoulders = ((x - 0.5) ** 2 / 0.16 + (y - 1.05) ** 2 / 0.2) < 1
    head = ((x - 0.5) ** 2 / 0.018 + (y - 0.4) ** 2 / 0.032) < 1
    hair = ((x - 0.5) ** 2 / 0.024 + (y - 0.33) ** 2 / 0.025) < 1
    img[shoulders] = np.array(coat) * (0.8 + 0.4 * fbm(n, rng, 6, 3))[shoulders][:, None]
    img[hair & ~head] = (0.05, 0.04, 0.03)
    shade = 0.75 + 0.35 * (1 - np.abs(x - 0.47) * 6)
    img[head] = np.array(skin) * np.clip(shade, 0.4, 1.1)[head][:, None]
    for ex in (0.46, 0.54):  # the eyes follow you
        eye = ((x - ex) ** 2 + (y - 0.39) ** 2) < 0.00018
        img[eye] = (0.02, 0.02, 0.02)
    crack = np.exp(-((fbm(n, rng, 12, 2) - 0.5) / 0.01) ** 2)
    return np.clip(img * (1 - 0.3 * crack)[..., None], 0, 1)


def tex_landscape(n, rng):
    """A gloomy landscape: sky, hills, a house on the hill."""
    y, x = np.mgrid[0:n, 0:n] / n
    sky = tint(y * 1.6 + 0.2 * fbm(n, rng, 3, 4), (0.45, 0.42, 0.35), (0.2, 0.22, 0.25))
    hill = 0.55 + 0.08 * np.sin(x * 6.0) + 0.05 * fbm(n, rng, 2, 3)
    land = tint(fbm(n, rng, 8, 4), (0.1, 0.12, 0.06), (0.25, 0.27, 0.12))
    img = np.where((y > hill)[..., None], land, sky)
    house = (np.abs(x - 0.66) < 0.05) & (y > 0.45) & (y < 0.53)
    roof = (np.abs(x - 0.66) < 0.065 - (0.45 - y) * 0.9) & (y <= 0.45) & (y > 0.39)
    img[house | roof] = (0.05, 0.04, 0.04)
    img[(np.abs(x - 0.67) < 0.008) & (np.abs(y - 0.49) < 0.01)] = (0.9, 0.7, 0.3)
    return np.clip(img, 0, 1)


def tex_label(n, rng, c0=(0.9, 0.8, 0.1), c1=(0.1, 0.1, 0.1), stripes=3):
    """Bold warning-style stripes for labels on items."""
    y, x = np.mgrid[0:n, 0:n] / n
    s = ((x + y) * stripes * 2).astype(int) % 2
    return tint(s.astype(float), c0, c1)
