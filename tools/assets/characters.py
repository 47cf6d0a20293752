"""The house's characters: Hagwen, GrandPa, the cellar creature and the scare closets'
skeleton. Each is one skinned mesh on an armature (at most 48 joints, 4 weights a vertex)
with its clips as glTF animations, one NLA track each.

Characters stand on y = 0 facing +z like the other models. Bones point along the limbs;
clips are written as turns about the game's axes (x: pitch, positive tips a bone that
points down backwards and one that points up forwards; y: yaw; z: roll) and converted to
each bone's own frame, so the numbers below read the same for every bone.
"""
import math
import os
import sys

import bmesh
import bpy
from mathutils import Matrix, Quaternion, Vector

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import G, Part, material, model, pal, rot, run_all, smooth, to_game, yaw  # noqa: E402

FPS = 24


# ---------------------------------------------------------------- materials
def mats():
    return {
        # pale skin, a little mottled and waxy so the torch gives it a sheen
        # pale and a little blue, so warm lamps do not make it look healthy
        "skin": material("CharSkin", color=(0.72, 0.73, 0.7), rough=0.45, tex="noise", scale=0.3, size=128,
                         c0=(0.58, 0.6, 0.58), c1=(0.8, 0.8, 0.76), base=6, octaves=4),
        "skin_old": material("CharSkinOld", color=(0.6, 0.6, 0.58), rough=0.5, tex="noise", scale=0.3, size=128,
                             c0=(0.42, 0.43, 0.43), c1=(0.64, 0.64, 0.62), base=10, octaves=4),
        "socket": material("CharSocket", color=(0.02, 0.012, 0.01), rough=0.95),
        "mouth": material("CharMouth", color=(0.08, 0.01, 0.01), rough=0.6),
        "teeth": material("CharTeeth", color=(0.72, 0.66, 0.5), rough=0.35),
        "eye_glow": material("CharEyes", color=(0.95, 0.88, 0.6), rough=0.3, emission=(0.9, 0.75, 0.35)),
        "dress": material("CharDress", color=(0.07, 0.06, 0.07), rough=0.9, tex="folds", scale=0.6, size=128,
                          c0=(0.03, 0.028, 0.035), c1=(0.12, 0.1, 0.11)),
        "hair": material("CharHairGrey", color=(0.5, 0.5, 0.48), rough=0.85, tex="noise", scale=0.15, size=64,
                         c0=(0.3, 0.3, 0.29), c1=(0.58, 0.58, 0.55), base=32, octaves=2),
        "cardigan": material("CharCardigan", color=(0.3, 0.27, 0.2), rough=1.0, tex="knit", scale=0.25, size=128,
                             c0=(0.16, 0.14, 0.1), c1=(0.36, 0.32, 0.24)),
        "shirt": material("CharShirt", color=(0.62, 0.6, 0.52), rough=0.9),
        "trousers": material("CharTrousers", color=(0.14, 0.14, 0.15), rough=0.9, tex="folds", scale=0.5,
                             size=64, c0=(0.08, 0.08, 0.09), c1=(0.2, 0.2, 0.21)),
        "shoe": pal("leather"),
        "cane": pal("walnut"),
        "creature": material("CharCreature", color=(0.55, 0.54, 0.5), rough=0.3, tex="noise", scale=0.25,
                             size=128, c0=(0.32, 0.3, 0.28), c1=(0.66, 0.64, 0.58), base=8, octaves=5),
        "hair_black": material("CharHairBlack", color=(0.03, 0.03, 0.035), rough=0.6, tex="noise", scale=0.1,
                               size=64, c0=(0.01, 0.01, 0.012), c1=(0.08, 0.08, 0.09), base=32, octaves=2),
        "creature_eyes": material("CharCreatureEyes", color=(0.7, 0.95, 0.6), rough=0.2, emission=(0.5, 0.9, 0.35)),
        "bone": material("SkeletonBone", color=(0.8, 0.76, 0.64), rough=0.7, tex="noise", scale=0.2, size=64,
                         c0=(0.66, 0.6, 0.48), c1=(0.84, 0.8, 0.68), base=8, octaves=3),
        # its own material, so the eyes' emission can be pulsed without touching the bones
        "skull_eyes": material("SkeletonEyes", color=(0.9, 0.15, 0.05), rough=0.4, emission=(1.0, 0.18, 0.05)),
    }


# ---------------------------------------------------------------- rig
class Body(Part):
    """A Part whose vertices carry bone weights: each primitive is bound to one bone, or
    blended by a function of the game point."""

    def __init__(self, name):
        super().__init__(name)
        self.dl = self.bm.verts.layers.deform.verify()
        self.groups = []

    def gi(self, bone):
        if bone not in self.groups:
            self.groups.append(bone)
        return self.groups.index(bone)

    def on(self, faces, bone):
        """Bind the vertices of faces: bone is a name, or a function (game point) -> {name: weight}."""
        verts = list(dict.fromkeys(v for f in faces for v in f.verts))
        for v in verts:
            w = {bone: 1.0} if isinstance(bone, str) else bone(to_game(v.co))
            tot = sum(w.values())
            for b, x in sorted(w.items(), key=lambda kv: -kv[1])[:4]:
                if x > 1e-3:
                    v[self.dl][self.gi(b)] = x / tot
        return faces

    def build_skinned(self, arm):
        ob = self.build()
        for g in self.groups:
            ob.vertex_groups.new(name=g)
        smooth(ob, 50)
        # a root beside the armature, not its child: parent transforms do not move a skinned mesh
        mod = ob.modifiers.new("Armature", "ARMATURE")
        mod.object = arm
        return ob


def make_armature(name, bones):
    """bones: [(name, parent, head, tail)] in game points."""
    arm = bpy.data.armatures.new(name)
    ob = bpy.data.objects.new(name, arm)
    bpy.context.scene.collection.objects.link(ob)
    bpy.context.view_layer.objects.active = ob
    ob.select_set(True)
    bpy.ops.object.mode_set(mode="EDIT")
    for n, parent, head, tail in bones:
        eb = arm.edit_bones.new(n)
        eb.head = G(*head)
        eb.tail = G(*tail)
        eb.roll = 0.0
        if parent:
            eb.parent = arm.edit_bones[parent]
            eb.use_connect = False
    bpy.ops.object.mode_set(mode="OBJECT")
    assert len(bones) <= 48
    for pb in ob.pose.bones:
        pb.rotation_mode = "QUATERNION"
    return ob


def close_up(arm, eye, distance=0.5):
    """An empty on the Head bone where a camera looks the character in the face (the
    jump-scare close-ups): `distance` in front of the eyes, turned to look back at them."""
    ob = bpy.data.objects.new("CloseUp", None)
    bpy.context.scene.collection.objects.link(ob)
    ob.parent = arm
    ob.parent_type = "BONE"
    ob.parent_bone = "Head"
    bpy.context.view_layer.update()
    x, y, z = eye
    ob.matrix_world = Matrix.Translation(G(x, y, z + distance)) @ yaw(180)
    return ob


def humanoid_bones(h):
    """A biped's bones from proportions h (game metres); right is +x."""
    hip, knee, ankle = h["hip"], h["knee"], h["ankle"]
    chest, neck, head = h["chest"], h["neck"], h["head"]
    sw, hw, sh = h["shoulder_w"], h["hip_w"], h["shoulder"]
    elbow, wrist = h["elbow"], h["wrist"]
    lean = h.get("lean", 0.0)  # the upper body's forward offset (a stoop)
    b = [("Hips", None, (0, hip, 0), (0, hip + 0.1, 0)),
         ("Spine", "Hips", (0, hip + 0.1, 0), (0, chest, lean * 0.4)),
         ("Chest", "Spine", (0, chest, lean * 0.4), (0, neck, lean)),
         ("Neck", "Chest", (0, neck, lean), (0, head, lean + 0.04)),
         ("Head", "Neck", (0, head, lean + 0.04), (0, head + 0.24, lean + 0.04)),
         ("Jaw", "Head", (0, head + 0.05, lean + 0.06), (0, head - 0.02, lean + 0.14))]
    for s, side in ((1, "R"), (-1, "L")):
        b += [(f"UpperArm_{side}", "Chest", (s * sw, sh, lean * 0.8), (s * (sw + 0.03), elbow, lean * 0.8)),
              (f"ForeArm_{side}", f"UpperArm_{side}", (s * (sw + 0.03), elbow, lean * 0.8),
               (s * (sw + 0.04), wrist, lean * 0.8 + 0.02)),
              (f"Hand_{side}", f"ForeArm_{side}", (s * (sw + 0.04), wrist, lean * 0.8 + 0.02),
               (s * (sw + 0.04), wrist - h["hand"], lean * 0.8 + 0.03)),
              (f"Thigh_{side}", "Hips", (s * hw, hip, 0), (s * hw, knee, 0.01)),
              (f"Shin_{side}", f"Thigh_{side}", (s * hw, knee, 0.01), (s * hw, ankle, 0)),
              (f"Foot_{side}", f"Shin_{side}", (s * hw, ankle, 0), (s * hw, 0.02, 0.15))]
    return b


def limb(body, p0, p1, r0, r1, mat, bone, seg=10):
    body.on(body.beam(p0, p1, r0, mat, r1=r1, seg=seg), bone)
    body.on(body.sphere(p1, r1 * 1.05, mat, seg=seg, rings=6), bone)


def bone_points(bones):
    return {n: (Vector(hd), Vector(tl)) for n, _, hd, tl in bones}


# ---------------------------------------------------------------- clips
def _game_turn(e):
    """Blender rotation matrix (3x3) of game euler degrees (x, y, z): roll, then pitch, then yaw."""
    x, y, z = (math.radians(a) for a in e)
    return (rot(y, "y", 3) @ rot(x, "x", 3) @ rot(z, "z", 3))


def add_clip(arm, name, length, pose, step=2, base=None):
    """A clip of `length` seconds on its own NLA track. pose(t) -> {bone: (euler game degrees)
    or {"rot": e, "loc": game offset}}; base: a pose added under every frame."""
    ad = arm.animation_data or arm.animation_data_create()
    act = bpy.data.actions.new(name)
    ad.action = act
    frames = int(round(length * FPS))
    rest = {pb.name: pb.bone.matrix_local.to_3x3() for pb in arm.pose.bones}
    for f in list(range(0, frames, step)) + [frames]:
        t = f / FPS
        p = pose(t)
        for pb in arm.pose.bones:
            e, loc = (0, 0, 0), (0, 0, 0)
            for src in (base or {}, p):
                v = src.get(pb.name)
                if v is None:
                    continue
                if isinstance(v, dict):
                    e = tuple(a + b for a, b in zip(e, v.get("rot", (0, 0, 0))))
                    loc = tuple(a + b for a, b in zip(loc, v.get("loc", (0, 0, 0))))
                else:
                    e = tuple(a + b for a, b in zip(e, v))
            M = rest[pb.name]
            q = (M.inverted() @ _game_turn(e) @ M).to_quaternion()
            # keep neighbouring keys in one hemisphere so they blend the short way
            prev = pb.get("_q")
            if prev is not None and Quaternion(prev).dot(q) < 0:
                q.negate()
            pb["_q"] = list(q)
            pb.rotation_quaternion = q
            pb.keyframe_insert("rotation_quaternion", frame=f)
            if pb.parent is None:
                pb.location = M.inverted() @ G(*loc)
                pb.keyframe_insert("location", frame=f)
    for pb in arm.pose.bones:
        if "_q" in pb:
            del pb["_q"]
        pb.rotation_quaternion = (1, 0, 0, 0)
        pb.location = (0, 0, 0)
    ad.action = None
    tr = ad.nla_tracks.new()
    tr.name = name
    st = tr.strips.new(name, 0, act)
    st.name = name
    tr.mute = True  # exported all the same; keeps the rest pose clip-free
    return act


def swing(stride, leg, period):
    """Thigh amplitude (degrees) that moves the body `stride` metres per cycle without
    sliding the planted foot: two steps of 2 * leg * sin(a) each."""
    return math.degrees(math.asin(min(0.95, stride / (4 * leg))))


def gait(t, period, a_leg, knee, a_arm, bob, elbow=-12.0, lean=0.0, sway=3.0):
    """A biped's walk or run cycle at time t."""
    p = 2 * math.pi * t / period
    s, c = math.sin(p), math.cos(p)
    o = {}
    for side, k in (("R", 1), ("L", -1)):
        th = -a_leg * s * k
        cs = c * k  # > 0 while this leg swings forward
        sh = knee * max(0.0, cs) ** 1.5 + 6
        o[f"Thigh_{side}"] = (th - 4, 0, 0)
        o[f"Shin_{side}"] = (sh, 0, 0)
        o[f"Foot_{side}"] = (-th * 0.4 - sh * 0.5 + 4, 0, 0)
        o[f"UpperArm_{side}"] = (a_arm * s * k, 0, k * 4)
        o[f"ForeArm_{side}"] = (elbow - 0.4 * a_arm * max(0.0, -s * k), 0, 0)
    o["Hips"] = {"rot": (0, sway * s, 0), "loc": (0, bob * math.cos(2 * p), 0)}
    o["Spine"] = (lean + 2 * math.cos(2 * p), -sway * s * 1.6, 0)
    o["Head"] = (0, sway * s * 0.8, 0)
    return o


def biped_clips(arm, walk, run, attack, stunned, look, idle, base):
    """The five poses' clips and the idle ones. walk/run: (period, stride, leg, extra)."""
    for name, (period, stride, leg, knee, arms, bob, lean) in (("Walk", walk), ("Run", run)):
        a = swing(stride, leg, period)
        add_clip(arm, name, period,
                 lambda t, period=period, a=a, knee=knee, arms=arms, bob=bob, lean=lean:
                 gait(t, period, a, knee, arms, bob, lean=lean), base=base)
    add_clip(arm, "Idle", 3.0, idle, base=base)
    add_clip(arm, "LookAround", 4.0, look, base=base)
    add_clip(arm, "Attack", 1.2, attack, base=base)
    add_clip(arm, "Stunned", 2.0, stunned, base=base)


def ease(x):
    x = min(1.0, max(0.0, x))
    return x * x * (3 - 2 * x)


def lerp_pose(a, b, k):
    out = {}
    for n in set(a) | set(b):
        va, vb = a.get(n, (0, 0, 0)), b.get(n, (0, 0, 0))
        if isinstance(va, dict) or isinstance(vb, dict):
            da = va if isinstance(va, dict) else {"rot": va}
            db = vb if isinstance(vb, dict) else {"rot": vb}
            out[n] = {key: tuple(x + (y - x) * k for x, y in zip(da.get(key, (0, 0, 0)), db.get(key, (0, 0, 0))))
                      for key in ("rot", "loc")}
        else:
            out[n] = tuple(x + (y - x) * k for x, y in zip(va, vb))
    return out


def keyed(t, poses):
    """Pose at time t between timed key poses [(time, pose)], eased."""
    for (t0, p0), (t1, p1) in zip(poses, poses[1:]):
        if t <= t1:
            return lerp_pose(p0, p1, ease((t - t0) / max(t1 - t0, 1e-6)))
    return poses[-1][1]


def breathe(t, period=3.0, amount=2.0):
    b = math.sin(2 * math.pi * t / period)
    return {"Chest": (-amount * b, 0, 0), "Head": (amount * 0.5 * b, 0, 0),
            "UpperArm_R": (0, 0, 2 + b), "UpperArm_L": (0, 0, -2 - b)}


def look_around(t, length=4.0, yaw_deg=55):
    k = math.sin(2 * math.pi * t / length)
    tilt = math.sin(4 * math.pi * t / length)
    return {"Head": (6 * tilt, yaw_deg * k, 4 * k), "Neck": (0, yaw_deg * 0.3 * k, 0),
            "Chest": (0, 12 * k, 0), "Spine": (0, 6 * k, 0),
            "UpperArm_R": (0, 0, 3), "UpperArm_L": (0, 0, -3)}


def stunned(t, length=2.0):
    j = math.sin(2 * math.pi * t / length * 3) * 1.5  # a slow tremble
    return {"Head": (38 + j, 0, 14), "Neck": (15, 0, 0), "Chest": (12, 0, j), "Spine": (8, 0, 0),
            "UpperArm_R": (4, 0, 1), "UpperArm_L": (4, 0, -1), "ForeArm_R": (-4, 0, 0), "ForeArm_L": (-4, 0, 0),
            "Shin_R": (12, 0, 0), "Shin_L": (12, 0, 0), "Thigh_R": (-8, 0, 0), "Thigh_L": (-8, 0, 0),
            "Hips": {"loc": (0, -0.05, 0)}, "Jaw": (14, 0, 0)}


# ---------------------------------------------------------------- Hagwen
HAGWEN = dict(hip=1.02, knee=0.56, ankle=0.09, chest=1.42, neck=1.63, head=1.7, shoulder=1.6,
              shoulder_w=0.19, hip_w=0.1, elbow=1.27, wrist=0.95, hand=0.2)


def head_face(b, top, z, skin, m, long=1.0, socket=1.0, eyes="eye_glow", jowls=False):
    """A head: skull, deep dark sockets with a pin of light, a jaw with teeth; high cheekbones
    over hollow cheeks, or an old man's jowls."""
    b.on(b.sphere((0, top + 0.12, z), 0.105, skin, seg=20, rings=14, scale=(0.86 if jowls else 0.8, 1.12 * long, 0.98)),
         "Head")
    for s in (1, -1):
        if jowls:
            b.on(b.sphere((s * 0.06, top + 0.06, z + 0.05), 0.04, skin, seg=12, rings=8, scale=(0.8, 1.0, 0.9)), "Head")
        else:
            b.on(b.sphere((s * 0.058, top + 0.1, z + 0.06), 0.026, skin, seg=12, rings=8, scale=(0.9, 0.7, 1.0)),
                 "Head")
        b.on(b.sphere((s * 0.037, top + 0.13, z + 0.078), 0.03 * socket, m["socket"], seg=12, rings=8,
                      scale=(1.15, 0.9, 0.6)), "Head")
        b.on(b.sphere((s * 0.037, top + 0.128, z + 0.093), 0.0075, m[eyes], seg=8, rings=5), "Head")
        b.on(b.beam((s * 0.035, top + 0.17, z + 0.085), (s * 0.07, top + 0.16, z + 0.07), 0.012,
                    skin, seg=6), "Head")  # brow ridge
    b.on(b.beam((0, top + 0.12, z + 0.1), (0, top + 0.07, z + 0.115), 0.012, skin, r1=0.017, seg=8), "Head")
    # jaw: hangs open a little at rest; the Jaw bone drops it further in the attack
    b.on(b.box((0, top + 0.02, z + 0.055), (0.085, 0.03, 0.07), skin, bevel=0.012), "Jaw")
    b.on(b.box((0, top + 0.045, z + 0.07), (0.065, 0.028, 0.05), m["mouth"], bevel=0.008), "Head")
    for i in range(5):
        x = (i - 2) * 0.012
        b.on(b.box((x, top + 0.035, z + 0.088), (0.008, 0.016, 0.006), m["teeth"]), "Jaw")
        b.on(b.box((x, top + 0.058, z + 0.09), (0.008, 0.014, 0.006), m["teeth"]), "Head")


def fingers(b, wrist, side, length, mat, bone, spread=0.018, claw=True):
    """Long thin fingers hanging from the hand, slightly curled."""
    wx, wy, wz = wrist
    for i in range(4):
        z = wz + (i - 1.5) * spread
        p1 = (wx, wy - length * 0.55, z + 0.01)
        p2 = (wx - side * 0.005, wy - length, z + 0.03)
        b.on(b.beam((wx, wy, z), p1, 0.009, mat, r1=0.007, seg=6), bone)
        b.on(b.beam(p1, p2, 0.007, mat, r1=0.003 if claw else 0.006, seg=6), bone)
    b.on(b.beam((wx, wy - 0.02, wz + 0.04), (wx - side * 0.02, wy - length * 0.5, wz + 0.06), 0.009, mat,
                r1=0.005, seg=6), bone)


def skirt_weights(h, hw):
    """The dress follows the hips at the waist and more of each thigh towards the hem."""
    def w(p):
        k = max(0.0, min(1.0, (h["hip"] - p.y) / (h["hip"] - 0.2)))
        side = "R" if p.x > 0 else "L"
        near = max(0.0, min(1.0, abs(p.x) / (hw * 2.5)))
        out = {"Hips": 1 - k * 0.85}
        out[f"Thigh_{side}"] = k * 0.85 * (0.5 + 0.5 * near)
        other = "L" if side == "R" else "R"
        out[f"Thigh_{other}"] = k * 0.85 * (0.5 - 0.5 * near)
        return out
    return w


@model("hagwen", anims=True, skins=True, anim_step=2)
def hagwen():
    """Tall and gaunt, a long black dress to the floor, grey hair hanging loose, arms too long."""
    m = mats()
    h = HAGWEN
    bones = humanoid_bones(h)
    arm = make_armature("Hagwen", bones)
    b = Body("HagwenBody")
    d, skin = m["dress"], m["skin"]
    # dress: bodice, a skirt flaring to the floor in rings so it can bend with the legs
    b.on(b.beam((0, h["hip"] - 0.02, 0), (0, h["chest"], 0), 0.13, d, r1=0.12, seg=14), "Spine")
    b.on(b.beam((0, h["chest"], 0.0), (0, h["shoulder"] + 0.01, 0), 0.125, d, r1=0.1, seg=14), "Chest")
    b.on(b.sphere((0, h["shoulder"] - 0.02, 0), 0.1, d, seg=14, rings=8, scale=(2.0, 0.5, 1.1)), "Chest")
    rings = [(h["hip"], 0.15), (0.8, 0.2), (0.55, 0.25), (0.3, 0.3), (0.04, 0.34)]
    w = skirt_weights(h, h["hip_w"])
    for (y0, r0), (y1, r1) in zip(rings, rings[1:]):
        b.on(b.beam((0, y0, 0), (0, y1, 0.01), r0, d, r1=r1, seg=20, caps=False), w)
    b.on(b.cyl((0, 0.045, 0.01), 0.34, 0.01, d, seg=20), w)
    # collar and sleeves
    b.on(b.beam((0, h["neck"] - 0.03, 0), (0, h["neck"] + 0.03, 0.01), 0.06, d, r1=0.055, seg=12), "Chest")
    b.on(b.beam((0, h["neck"], 0.0), (0, h["head"] + 0.02, 0.04), 0.038, skin, seg=10), "Neck")
    for s, side in ((1, "R"), (-1, "L")):
        x = s * h["shoulder_w"]
        b.on(b.sphere((x, h["shoulder"], 0), 0.055, d, seg=10, rings=6), f"UpperArm_{side}")
        limb(b, (x, h["shoulder"], 0), (s * (h["shoulder_w"] + 0.03), h["elbow"], 0), 0.045, 0.038, d,
             f"UpperArm_{side}")
        limb(b, (s * (h["shoulder_w"] + 0.03), h["elbow"], 0), (s * (h["shoulder_w"] + 0.04), h["wrist"] + 0.04, 0.02),
             0.038, 0.045, d, f"ForeArm_{side}")  # the sleeve widens at the cuff
        wx = s * (h["shoulder_w"] + 0.04)
        b.on(b.beam((wx, h["wrist"] + 0.05, 0.02), (wx, h["wrist"] - 0.02, 0.02), 0.02, skin, seg=8), f"Hand_{side}")
        b.on(b.box((wx, h["wrist"] - 0.05, 0.025), (0.02, 0.07, 0.06), skin, bevel=0.008), f"Hand_{side}")
        fingers(b, (wx, h["wrist"] - 0.08, 0.025), s, 0.13, skin, f"Hand_{side}")
        # feet just show under the hem
        fx = s * h["hip_w"]
        b.on(b.box((fx, 0.04, 0.07), (0.08, 0.06, 0.22), m["shoe"], bevel=0.02), f"Foot_{side}")
        b.on(b.beam((fx, h["knee"], 0), (fx, 0.06, 0.0), 0.04, d, r1=0.035, seg=8), f"Shin_{side}")
    # head and the grey hair: a cap, then long strands down the back and over the shoulders
    z = 0.04
    head_face(b, h["head"], z, skin, m)
    hair = m["hair"]
    b.on(b.sphere((0, h["head"] + 0.16, z - 0.045), 0.108, hair, seg=16, rings=10, scale=(0.95, 1.0, 1.0)), "Head")
    for s in (1, -1):  # parted in the middle and drawn down over the temples
        for k in range(4):
            dz = 0.07 - k * 0.035
            b.on(b.beam((s * 0.008, h["head"] + 0.235 - k * 0.006, z + dz - 0.01),
                        (s * 0.088, h["head"] + 0.13 - k * 0.01, z + dz * 0.6 - 0.01), 0.016, hair, r1=0.012, seg=6),
                 "Head")
    for i in range(11):
        a = math.radians(-110 + i * 22)
        x0, z0 = math.sin(a) * 0.1, z + math.cos(a) * -0.09
        top = (x0, h["head"] + 0.15, z0)
        mid = (x0 * 1.35, h["head"] - 0.06, z0 * 1.2 - 0.02)
        b.on(b.beam(top, mid, 0.03, hair, r1=0.026, seg=6), "Head")
        end = (x0 * 1.6, h["chest"] - 0.02 - 0.04 * (i % 3), z0 * 1.4 - 0.05)
        b.on(b.beam(mid, end, 0.026, hair, r1=0.008, seg=6),
             lambda p: {"Head": max(0.0, (p.y - h["neck"]) / 0.2), "Chest": 1.0})
    for s in (1, -1):  # strands falling forward past the face
        b.on(b.beam((s * 0.085, h["head"] + 0.15, z + 0.05), (s * 0.1, h["head"] - 0.02, z + 0.06), 0.018, hair,
                    r1=0.014, seg=6), "Head")
        b.on(b.beam((s * 0.1, h["head"] - 0.02, z + 0.06), (s * 0.13, h["chest"] + 0.05, z + 0.08), 0.014, hair,
                    r1=0.005, seg=6), lambda p: {"Head": max(0.0, (p.y - h["neck"]) / 0.2), "Chest": 1.0})
    b.build_skinned(arm)
    close_up(arm, (0, h["head"] + 0.13, z + 0.09))

    base = {"Head": (8, 0, 4), "Neck": (6, 0, 0), "Chest": (4, 0, 0),
            "UpperArm_R": (-3, 0, 4), "UpperArm_L": (-3, 0, -4), "ForeArm_R": (-8, 0, 0), "ForeArm_L": (-8, 0, 0)}

    def idle(t):
        return breathe(t)

    def attack(t):
        rest = {"Hips": {"loc": (0, 0, 0)}}
        wind = {"UpperArm_R": (-150, 0, 10), "UpperArm_L": (-150, 0, -10), "ForeArm_R": (-30, 0, 0),
                "ForeArm_L": (-30, 0, 0), "Chest": (-10, 0, 0), "Spine": (-6, 0, 0), "Head": (-10, 0, 0),
                "Jaw": (10, 0, 0), "Thigh_R": (-10, 0, 0), "Shin_R": (12, 0, 0)}
        strike = {"UpperArm_R": (-88, 0, -14), "UpperArm_L": (-88, 0, 14), "ForeArm_R": (-6, 0, 0),
                  "ForeArm_L": (-6, 0, 0), "Chest": (22, 0, 0), "Spine": (14, 0, 0), "Head": (-18, 0, 0),
                  "Jaw": (38, 0, 0), "Hips": {"loc": (0, -0.05, 0.12)}, "Thigh_R": (-28, 0, 0),
                  "Shin_R": (25, 0, 0), "Thigh_L": (10, 0, 0)}
        return keyed(t, [(0, rest), (0.4, wind), (0.55, strike), (0.8, strike), (1.2, rest)])

    biped_clips(arm, walk=(1.1, 1.54, 1.02, 45, 14, 0.02, 4), run=(0.7, 2.45, 1.02, 70, 35, 0.04, 14),
                attack=attack, stunned=stunned, look=look_around, idle=idle, base=base)


# ---------------------------------------------------------------- GrandPa
GRANDPA = dict(hip=0.88, knee=0.47, ankle=0.08, chest=1.2, neck=1.36, head=1.42, shoulder=1.33,
               shoulder_w=0.2, hip_w=0.1, elbow=1.04, wrist=0.8, hand=0.17, lean=0.16)


@model("grandpa", anims=True, skins=True, anim_step=2)
def grandpa():
    """Stooped, a shapeless cardigan, a white fringe round a bald head, a heavy cane in his right hand."""
    m = mats()
    h = GRANDPA
    bones = humanoid_bones(h)
    arm = make_armature("GrandPa", bones)
    b = Body("GrandPaBody")
    c, skin, tr = m["cardigan"], m["skin_old"], m["trousers"]
    L = h["lean"]
    b.on(b.beam((0, h["hip"] - 0.08, 0), (0, h["chest"], L * 0.4), 0.16, c, r1=0.17, seg=14), "Spine")
    b.on(b.beam((0, h["chest"], L * 0.4), (0, h["shoulder"], L * 0.85), 0.17, c, r1=0.14, seg=14), "Chest")
    b.on(b.sphere((0, h["shoulder"] - 0.04, L * 0.7 - 0.03), 0.13, c, seg=14, rings=8, scale=(1.6, 0.7, 1.1)),
         "Chest")  # the hump of his back
    b.on(b.box((0, h["chest"] - 0.05, L * 0.4 + 0.155), (0.1, 0.3, 0.02), m["shirt"]), "Chest")
    for i in range(4):
        b.on(b.sphere((0.03, h["chest"] - 0.2 + i * 0.08, L * 0.4 + 0.165), 0.01, pal("brass"), seg=6, rings=4),
             "Spine" if i < 2 else "Chest")
    b.on(b.beam((0, h["neck"] - 0.02, L), (0, h["head"] + 0.03, L + 0.05), 0.045, skin, seg=10), "Neck")
    for s, side in ((1, "R"), (-1, "L")):
        x = s * h["shoulder_w"]
        b.on(b.sphere((x, h["shoulder"], L * 0.8), 0.065, c, seg=10, rings=6), f"UpperArm_{side}")
        limb(b, (x, h["shoulder"], L * 0.8), (s * (h["shoulder_w"] + 0.03), h["elbow"], L * 0.8), 0.06, 0.05, c,
             f"UpperArm_{side}")
        limb(b, (s * (h["shoulder_w"] + 0.03), h["elbow"], L * 0.8),
             (s * (h["shoulder_w"] + 0.04), h["wrist"] + 0.03, L * 0.8 + 0.02), 0.05, 0.045, c, f"ForeArm_{side}")
        wx, wz = s * (h["shoulder_w"] + 0.04), L * 0.8 + 0.02
        b.on(b.box((wx, h["wrist"] - 0.05, wz), (0.035, 0.09, 0.08), skin, bevel=0.015), f"Hand_{side}")
        fingers(b, (wx, h["wrist"] - 0.08, wz), s, 0.07, skin, f"Hand_{side}", claw=False)
        hx = s * h["hip_w"]
        limb(b, (hx, h["hip"], 0), (hx, h["knee"], 0.01), 0.08, 0.06, tr, f"Thigh_{side}")
        limb(b, (hx, h["knee"], 0.01), (hx, h["ankle"] + 0.02, 0), 0.058, 0.05, tr, f"Shin_{side}")
        b.on(b.box((hx, 0.045, 0.06), (0.1, 0.08, 0.25), m["shoe"], bevel=0.025), f"Foot_{side}")
    b.on(b.box((0, h["hip"] - 0.02, 0), (0.3, 0.16, 0.2), tr, bevel=0.05), "Hips")
    # the cane, gripped in the right hand, its foot on the floor ahead of him
    wx, wz = h["shoulder_w"] + 0.04, L * 0.8 + 0.06
    b.on(b.beam((wx, h["wrist"] - 0.07, wz), (wx + 0.02, 0.0, wz + 0.12), 0.016, m["cane"], seg=8), "Hand_R")
    b.on(b.torus((wx - 0.04, h["wrist"] - 0.05, wz - 0.01), 0.045, 0.015, m["cane"], axis="z", seg=12, seg2=6),
         "Hand_R")
    b.on(b.cyl((wx + 0.02, 0.02, wz + 0.12), 0.02, 0.04, pal("rubber"), seg=8), "Hand_R")
    # head: bald crown, white fringe and eyebrows, sunken eyes with a glint
    z = L + 0.06
    head_face(b, h["head"], z, skin, m, long=0.95, socket=0.8, jowls=True)
    for i in range(9):
        a = math.radians(-90 + i * 22.5)
        b.on(b.sphere((math.sin(a) * 0.095, h["head"] + 0.1, z - math.cos(a) * 0.085 - 0.01), 0.035, m["hair"],
                      seg=8, rings=5, scale=(1, 0.7, 1)), "Head")
    for s in (1, -1):
        b.on(b.sphere((s * 0.04, h["head"] + 0.175, z + 0.085), 0.018, m["hair"], seg=8, rings=5,
                      scale=(1.6, 0.6, 0.8)), "Head")
        b.on(b.sphere((s * 0.098, h["head"] + 0.12, z + 0.0), 0.025, skin, seg=8, rings=5, scale=(0.5, 1.2, 0.9)),
             "Head")  # ears
    b.build_skinned(arm)
    close_up(arm, (0, h["head"] + 0.13, z + 0.09))

    # stooped: the back curves over, the head pushes forward to look ahead
    base = {"Spine": (10, 0, 0), "Chest": (12, 0, 0), "Neck": (-14, 0, 0), "Head": (-8, 0, 0),
            "Thigh_R": (-6, 0, 0), "Thigh_L": (-6, 0, 0), "Shin_R": (10, 0, 0), "Shin_L": (10, 0, 0),
            "Foot_R": (-4, 0, 0), "Foot_L": (-4, 0, 0), "Hips": {"loc": (0, -0.02, 0)},
            "UpperArm_L": (4, 0, -4), "ForeArm_L": (-14, 0, 0), "UpperArm_R": (-8, 0, 2), "ForeArm_R": (-10, 0, 0)}

    def idle(t):
        p = breathe(t, 3.4, 2.5)
        p["Hand_R"] = (0, 0, 0)
        return p

    def attack(t):
        rest = {}
        wind = {"UpperArm_R": (-165, 0, -20), "ForeArm_R": (-40, 0, 0), "Hand_R": (-30, 0, 0), "Chest": (-14, 0, 0),
                "Spine": (-8, 0, 0), "Head": (-6, 0, 0), "Jaw": (14, 0, 0), "UpperArm_L": (-30, 0, -10)}
        strike = {"UpperArm_R": (-105, 0, -8), "ForeArm_R": (-8, 0, 0), "Hand_R": (25, 0, 0), "Chest": (20, 0, 0),
                  "Spine": (14, 0, 0), "Head": (-12, 0, 0), "Jaw": (30, 0, 0), "UpperArm_L": (10, 0, -10),
                  "Hips": {"loc": (0, -0.05, 0.08)}, "Thigh_R": (-25, 0, 0), "Shin_R": (20, 0, 0)}
        return keyed(t, [(0, rest), (0.45, wind), (0.6, strike), (0.85, strike), (1.2, rest)])

    biped_clips(arm, walk=(1.2, 1.32, 0.88, 40, 8, 0.015, 3), run=(0.8, 2.24, 0.88, 60, 28, 0.03, 10),
                attack=attack, stunned=stunned, look=lambda t: look_around(t, 4.0, 40), idle=idle, base=base)


# ---------------------------------------------------------------- the cellar creature
def creature_bones():
    """A four-legged crawl: the spine runs forward (+z) at waist height, arms and legs to the floor."""
    hip, ch = (0, 0.52, -0.35), (0, 0.58, 0.2)
    b = [("Hips", None, hip, (0, 0.55, -0.15)),
         ("Spine", "Hips", (0, 0.55, -0.15), (0, 0.57, 0.05)),
         ("Chest", "Spine", (0, 0.57, 0.05), ch),
         ("Neck", "Chest", ch, (0, 0.6, 0.36)),
         ("Head", "Neck", (0, 0.6, 0.36), (0, 0.58, 0.58)),
         ("Jaw", "Head", (0, 0.55, 0.42), (0, 0.5, 0.58))]
    for s, side in ((1, "R"), (-1, "L")):
        # long arms: up and out from the shoulder like a spider's, the elbow high
        sh, el, wr = (s * 0.16, 0.6, 0.16), (s * 0.42, 0.78, 0.34), (s * 0.5, 0.06, 0.55)
        b += [(f"UpperArm_{side}", "Chest", sh, el), (f"ForeArm_{side}", f"UpperArm_{side}", el, wr),
              (f"Hand_{side}", f"ForeArm_{side}", wr, (s * 0.52, 0.01, 0.7))]
        hp, kn, an = (s * 0.12, 0.5, -0.38), (s * 0.4, 0.72, -0.3), (s * 0.42, 0.08, -0.6)
        b += [(f"Thigh_{side}", "Hips", hp, kn), (f"Shin_{side}", f"Thigh_{side}", kn, an),
              (f"Foot_{side}", f"Shin_{side}", an, (s * 0.44, 0.01, -0.45))]
    return b


# Swing of the creature's limbs (degrees) that gives hands and feet the same stride.
ARM_SWING, LEG_SWING = 23.5, 28.0


@model("creature", anims=True, skins=True, anim_step=2)
def creature():
    """Low and wrong: a starved pale body on four long jointed limbs, the head hung low with a split
    jaw, black hair hanging to the floor."""
    m = mats()
    bones = creature_bones()
    arm = make_armature("Creature", bones)
    P = bone_points(bones)
    b = Body("CreatureBody")
    sk = m["creature"]
    # a starved body: pelvis, a long spine with its knobs, a ribcage and shoulder blades
    b.on(b.sphere((0, 0.52, -0.32), 0.14, sk, seg=16, rings=10, scale=(1.05, 0.75, 1.05)), "Hips")
    b.on(b.beam((0, 0.53, -0.3), (0, 0.56, 0.02), 0.1, sk, r1=0.09, seg=14, caps=False), "Spine")
    b.on(b.sphere((0, 0.58, 0.12), 0.15, sk, seg=16, rings=10, scale=(1.05, 0.8, 1.2)), "Chest")
    for s in (1, -1):
        b.on(b.sphere((s * 0.08, 0.68, 0.15), 0.055, sk, seg=10, rings=6, scale=(1.0, 0.6, 1.3)), "Chest")
    for i in range(9):
        z = -0.3 + i * 0.06
        bone = "Spine" if z < 0.05 else "Chest"
        b.on(b.sphere((0, 0.645 + 0.012 * (z > 0.0), z), 0.024, sk, seg=8, rings=5), bone)
    for i in range(5):  # ribs pressing through the skin
        z = 0.04 + i * 0.05
        for s in (1, -1):
            b.on(b.beam((s * 0.05, 0.66, z), (s * 0.15, 0.56, z + 0.02), 0.014, sk, seg=5), "Chest")
            b.on(b.beam((s * 0.15, 0.56, z + 0.02), (s * 0.1, 0.46, z + 0.05), 0.012, sk, seg=5), "Chest")
    b.on(b.beam(P["Neck"][0], P["Neck"][1], 0.045, sk, r1=0.04, seg=10), "Neck")
    # the head: a human skull hung low, a face too long, the jaw split open
    hz = 0.36
    b.on(b.sphere((0, 0.6, hz + 0.1), 0.1, sk, seg=18, rings=12, scale=(0.85, 1.0, 1.15)), "Head")
    for s in (1, -1):
        b.on(b.sphere((s * 0.04, 0.63, hz + 0.19), 0.028, m["socket"], seg=10, rings=6, scale=(1.1, 0.9, 0.8)),
             "Head")
        b.on(b.sphere((s * 0.04, 0.63, hz + 0.208), 0.011, m["creature_eyes"], seg=8, rings=5), "Head")
    b.on(b.box((0, 0.52, hz + 0.12), (0.11, 0.035, 0.18), sk, bevel=0.012), "Jaw")
    b.on(b.box((0, 0.545, hz + 0.13), (0.09, 0.02, 0.16), m["mouth"]), "Head")
    for i in range(6):
        x = (i - 2.5) * 0.016
        b.on(b.beam((x, 0.537, hz + 0.19), (x, 0.565, hz + 0.19), 0.005, m["teeth"], r1=0.001, seg=4), "Jaw")
        b.on(b.beam((x, 0.57, hz + 0.19), (x, 0.545, hz + 0.19), 0.005, m["teeth"], r1=0.001, seg=4), "Head")
    # long black hair from the crown, hanging past the face to the floor: what the torch finds first
    hair = m["hair_black"]
    for i in range(16):
        a = math.radians(-150 + i * 20)
        top = (math.sin(a) * 0.075, 0.69, hz + 0.08 + math.cos(a) * 0.07)
        end = (math.sin(a) * 0.16, 0.06 + 0.05 * (i % 3), hz + 0.12 + math.cos(a) * 0.1)
        mid = ((top[0] + end[0]) / 2 * 1.3, 0.42, (top[2] + end[2]) / 2 + 0.03)
        b.on(b.beam(top, mid, 0.022, hair, r1=0.018, seg=6), "Head")
        b.on(b.beam(mid, end, 0.018, hair, r1=0.006, seg=6), "Head")
    for side in ("R", "L"):
        for seg_name, r0, r1 in (("UpperArm", 0.05, 0.04), ("ForeArm", 0.038, 0.026), ("Thigh", 0.065, 0.045),
                                 ("Shin", 0.045, 0.028)):
            n = f"{seg_name}_{side}"
            limb(b, P[n][0], P[n][1], r0, r1, sk, n)
        s = 1 if side == "R" else -1
        for n in (f"Hand_{side}", f"Foot_{side}"):
            h0, h1 = P[n]
            for i in range(4):  # long splayed digits
                d = (i - 1.5) * 0.03
                b.on(b.beam(h0, (h1.x + s * d, 0.01, h1.z + 0.04 + abs(d) * 0.5), 0.012, sk, r1=0.004, seg=5), n)
    b.build_skinned(arm)
    close_up(arm, (0, 0.63, hz + 0.21), distance=0.45)

    def crawl(t, period):
        p = 2 * math.pi * t / period
        o = {}
        for side, k in (("R", 1), ("L", -1)):
            fa = math.sin(p) * k  # the arm of one side moves with the other side's leg
            # each limb is raised (out and up) while it travels forward: the arms while they
            # swing one way, the legs, whose knees point up, the other
            arm_lift, leg_lift = max(0.0, math.cos(p) * k), max(0.0, -math.cos(p) * k)
            o[f"UpperArm_{side}"] = (-ARM_SWING * fa, 0, 16 * arm_lift * k)
            o[f"Thigh_{side}"] = (LEG_SWING * fa, 0, 14 * leg_lift * k)
        o["Hips"] = {"rot": (0, 6 * math.sin(p), 0), "loc": (0, 0.015 * math.cos(2 * p), 0)}
        o["Chest"] = (0, -8 * math.sin(p), 0)
        o["Head"] = (0, 6 * math.sin(p), 8 * math.sin(p + 1))  # a twitch of the head against the body
        return o

    def idle(t):
        b = math.sin(2 * math.pi * t / 2.5)
        jerk = 1.0 if 1.6 < t < 1.75 else 0.0  # a sudden tilt of the head
        return {"Chest": (0, 0, 0), "Spine": (2 * b, 0, 0), "Head": (0, 10 * math.sin(2 * math.pi * t / 5.0),
                                                                      6 * b + 30 * jerk), "Jaw": (6 + 4 * b, 0, 0),
                "Hips": {"loc": (0, 0.015 * b, 0)}}

    # face down, flattened on the floor, limbs splayed out flat, the head twisted aside
    dead = {"Hips": {"rot": (4, 15, 6), "loc": (0, -0.4, 0)}, "Spine": (-4, 0, 0), "Chest": (-6, 0, 4),
            "Neck": (10, 0, 0), "Head": (25, 45, 20), "Jaw": (30, 0, 0),
            "UpperArm_R": (-20, 0, -35), "ForeArm_R": (0, 0, 85), "UpperArm_L": (10, 0, 30), "ForeArm_L": (0, 0, -80),
            "Thigh_R": (10, 0, -25), "Shin_R": (0, 0, 80), "Thigh_L": (-15, 0, 20), "Shin_L": (0, 0, -85)}
    up = idle(0)
    add_clip(arm, "Idle", 5.0, idle)
    add_clip(arm, "Crawl", 0.9, lambda t: crawl(t, 0.9))
    # a lunge: rear back, then throw the head and arms forward with the jaw wide
    add_clip(arm, "Attack", 1.0, lambda t: keyed(t, [
        (0, {}), (0.35, {"Hips": {"loc": (0, 0.05, -0.15)}, "Chest": (-20, 0, 0), "Head": (-30, 0, 0),
                         "UpperArm_R": (-60, 0, 0), "UpperArm_L": (-60, 0, 0), "Jaw": (20, 0, 0)}),
        (0.5, {"Hips": {"loc": (0, 0.0, 0.25)}, "Chest": (10, 0, 0), "Head": (-10, 0, 0), "Jaw": (45, 0, 0),
               "UpperArm_R": (-35, 0, 0), "UpperArm_L": (-35, 0, 0)}),
        (1.0, {})]))
    # the stick's blow: thrown sideways, shaking it off
    add_clip(arm, "Hit", 1.0, lambda t: keyed(t, [
        (0, {}), (0.15, {"Hips": {"rot": (0, -15, -25), "loc": (0.12, -0.05, -0.05)}, "Head": (-20, -40, -30),
                         "Jaw": (30, 0, 0), "UpperArm_R": (30, 0, 30)}),
        (0.5, {"Hips": {"rot": (0, -8, -10)}, "Head": (10, 20, 10)}), (1.0, {})]))
    add_clip(arm, "Dead", 1.0, lambda t: keyed(t, [(0, {}), (0.3, lerp_pose({}, dead, 0.5)), (0.8, dead),
                                                    (1.0, dead)]))
    add_clip(arm, "StandUp", 1.8, lambda t: keyed(t, [
        (0, dead), (0.7, {"Hips": {"rot": (0, 10, 80), "loc": (0, -0.15, 0)}, "UpperArm_R": (-30, 0, 20),
                          "Head": (0, 20, 10)}), (1.4, {"Hips": {"loc": (0, -0.05, 0)}, "Head": (30, 0, 20)}),
        (1.8, up)]))


# ---------------------------------------------------------------- the scare closets' skeleton
@model("skeleton_scare", anims=True, skins=True, anim_step=2)
def skeleton_scare():
    """Bones hung from the closet's rail by the neck, head slumped, red embers in the sockets."""
    m = mats()
    h = dict(hip=1.0, knee=0.55, ankle=0.14, chest=1.35, neck=1.56, head=1.6, shoulder=1.52,
             shoulder_w=0.18, hip_w=0.09, elbow=1.22, wrist=0.96, hand=0.16)
    bones = humanoid_bones(h)
    arm = make_armature("Skeleton", bones)
    b = Body("SkeletonBody")
    bo = m["bone"]
    z = 0.0
    b.on(b.sphere((0, h["head"] + 0.1, z), 0.095, bo, seg=14, rings=8, scale=(0.85, 1.0, 1.05)), "Head")
    for s in (1, -1):
        b.on(b.sphere((s * 0.035, h["head"] + 0.1, z + 0.075), 0.026, m["socket"], seg=10, rings=6), "Head")
        b.on(b.sphere((s * 0.035, h["head"] + 0.1, z + 0.09), 0.014, m["skull_eyes"], seg=8, rings=5), "Head")
        b.on(b.sphere((s * 0.05, h["head"] + 0.06, z + 0.06), 0.03, bo, seg=10, rings=6, scale=(0.9, 0.7, 0.9)),
             "Head")  # cheekbones
    b.on(b.box((0, h["head"] + 0.05, z + 0.085), (0.02, 0.03, 0.01), m["socket"]), "Head")
    b.on(b.box((0, h["head"] + 0.01, z + 0.05), (0.08, 0.03, 0.06), bo, bevel=0.01), "Jaw")
    for i in range(5):
        b.on(b.box(((i - 2) * 0.013, h["head"] + 0.035, z + 0.082), (0.009, 0.014, 0.006), bo), "Head")
    b.on(b.beam((0, h["neck"], z), (0, h["hip"] + 0.06, z - 0.02), 0.018, bo, seg=6),
         lambda p: {"Chest": max(0.0, (p.y - h["hip"]) / (h["neck"] - h["hip"])),
                    "Spine": 1 - max(0.0, (p.y - h["hip"]) / (h["neck"] - h["hip"]))})
    b.on(b.beam((0, h["neck"] - 0.02, z), (0, h["head"] + 0.03, z), 0.014, bo, seg=6), "Neck")
    for i in range(6):  # ribs: arcs from the spine round to the breastbone, sloping down
        y = h["chest"] + 0.15 - i * 0.055
        w = 0.14 - abs(i - 2) * 0.012
        for s in (1, -1):
            q = [(s * w * math.sin(f), y - 0.05 * f / math.pi, z + 0.02 - 0.75 * w * math.cos(f))
                 for f in (k * 0.85 * math.pi / 5 for k in range(6))]
            for a0, a1 in zip(q, q[1:]):
                b.on(b.beam(a0, a1, 0.008, bo, seg=5), "Chest")
    b.on(b.box((0, h["chest"] + 0.02, z + 0.02 + 0.75 * 0.13), (0.03, 0.25, 0.015), bo, bevel=0.005), "Chest")
    b.on(b.box((0, h["hip"], z), (0.24, 0.08, 0.1), bo, bevel=0.03), "Hips")
    for s, side in ((1, "R"), (-1, "L")):
        sx = s * h["shoulder_w"]
        b.on(b.beam((s * 0.04, h["shoulder"] + 0.02, z), (sx, h["shoulder"], z), 0.013, bo, seg=6), "Chest")
        limb(b, (sx, h["shoulder"], z), (s * (h["shoulder_w"] + 0.03), h["elbow"], z), 0.016, 0.02, bo,
             f"UpperArm_{side}", seg=6)
        limb(b, (s * (h["shoulder_w"] + 0.03), h["elbow"], z), (s * (h["shoulder_w"] + 0.04), h["wrist"], z + 0.02),
             0.013, 0.015, bo, f"ForeArm_{side}", seg=6)
        fingers(b, (s * (h["shoulder_w"] + 0.04), h["wrist"], z + 0.02), s, 0.11, bo, f"Hand_{side}", spread=0.014)
        hx = s * h["hip_w"]
        limb(b, (hx, h["hip"], z), (hx, h["knee"], z + 0.01), 0.022, 0.024, bo, f"Thigh_{side}", seg=6)
        limb(b, (hx, h["knee"], z + 0.01), (hx, h["ankle"], z), 0.018, 0.018, bo, f"Shin_{side}", seg=6)
        b.on(b.box((hx, h["ankle"] - 0.04, z + 0.05), (0.06, 0.03, 0.15), bo, bevel=0.01), f"Foot_{side}")
    # the noose: from the neck up to the rail (1.8 m above the closet floor it hangs in)
    b.on(b.beam((0, h["head"] + 0.02, z - 0.03), (0, 1.85, z - 0.06), 0.007, pal("rope"), seg=5), "Neck")
    b.build_skinned(arm)

    slump = {"Head": (22, 0, 14), "Neck": (10, 0, 0), "Jaw": (22, 0, 0), "UpperArm_R": (2, 0, 3),
             "UpperArm_L": (2, 0, -3), "ForeArm_R": (-6, 0, 0), "ForeArm_L": (-6, 0, 0),
             "Thigh_R": (-4, 0, 2), "Thigh_L": (-2, 0, -2), "Shin_R": (8, 0, 0), "Shin_L": (6, 0, 0),
             "Foot_R": (30, 0, 0), "Foot_L": (28, 0, 0)}

    def sway(t, length=4.0):
        k = math.sin(2 * math.pi * t / length)
        return {"Hips": {"rot": (0, 8 * k, 0)}, "Head": (0, 0, 3 * k), "UpperArm_R": (2 * k, 0, 0),
                "UpperArm_L": (-2 * k, 0, 0), "Jaw": (3 * max(0.0, math.sin(2 * math.pi * t / length * 4)), 0, 0)}

    add_clip(arm, "Sway", 4.0, sway, base=slump)
    # the door opens: the body jerks forward on its rope, head snapping up, jaw dropping
    add_clip(arm, "Scare", 1.2, lambda t: keyed(t, [
        (0, {}), (0.12, {"Head": (-40, 0, -18), "Jaw": (30, 0, 0), "UpperArm_R": (-50, 0, 10),
                         "UpperArm_L": (-50, 0, -10), "Spine": (-6, 0, 0), "Chest": (10, 0, 0)}),
        (0.6, {"Head": (-30, 0, -12), "Jaw": (25, 0, 0), "UpperArm_R": (-35, 0, 6), "UpperArm_L": (-35, 0, -6)}),
        (1.2, {})]), base=slump)


if __name__ == "__main__":  # other generators import its pieces
    run_all([hagwen, grandpa, creature, skeleton_scare])
