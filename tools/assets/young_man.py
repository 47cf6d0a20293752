"""The films' player character: a plain young man in a hooded jacket and jeans, on the
house characters' rig (tools/assets/characters.py), with the clips the films play: Idle,
Walk, Run, BackStep (a wary step backwards) and LookBack (a glance over his shoulder)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from characters import (Body, add_clip, breathe, gait, humanoid_bones, keyed, limb, look_around,  # noqa: E402
                        make_armature, swing)
from common import material, model, pal, run_all  # noqa: E402

MAN = dict(hip=0.98, knee=0.53, ankle=0.08, chest=1.4, neck=1.53, head=1.58, shoulder=1.5,
           shoulder_w=0.21, hip_w=0.1, elbow=1.2, wrist=0.92, hand=0.18)


def mats():
    return {
        "skin": material("ManSkin", color=(0.78, 0.6, 0.48), rough=0.55, tex="noise", scale=0.3, size=64,
                         c0=(0.7, 0.52, 0.42), c1=(0.82, 0.64, 0.52), base=6, octaves=3),
        "hair": material("ManHair", color=(0.16, 0.1, 0.06), rough=0.7, tex="noise", scale=0.1, size=64,
                         c0=(0.1, 0.06, 0.04), c1=(0.22, 0.14, 0.08), base=32, octaves=2),
        "jacket": material("ManJacket", color=(0.2, 0.3, 0.4), rough=0.85, tex="folds", scale=0.5, size=128,
                           c0=(0.14, 0.22, 0.3), c1=(0.26, 0.36, 0.46)),
        "jeans": material("ManJeans", color=(0.16, 0.2, 0.3), rough=0.9, tex="fabric", scale=0.3, size=64,
                          c0=(0.12, 0.15, 0.24), c1=(0.2, 0.24, 0.34)),
        "eyes": material("ManEyes", color=(0.1, 0.07, 0.05), rough=0.2),
        "lips": material("ManLips", color=(0.5, 0.3, 0.26), rough=0.5),
        "white": material("ManEyeWhite", color=(0.85, 0.83, 0.8), rough=0.3),
        "shoe": material("ManTrainers", color=(0.8, 0.8, 0.78), rough=0.7),
        "sole": pal("rubber"),
    }


@model("young_man", anims=True, skins=True, anim_step=2)
def young_man():
    m = mats()
    h = MAN
    arm = make_armature("YoungMan", humanoid_bones(h))
    b = Body("YoungManBody")
    j, skin, tr = m["jacket"], m["skin"], m["jeans"]
    b.on(b.beam((0, h["hip"] - 0.06, 0), (0, h["chest"], 0), 0.15, j, r1=0.17, seg=14), "Spine")
    b.on(b.beam((0, h["chest"], 0), (0, h["shoulder"] + 0.02, 0), 0.17, j, r1=0.15, seg=14), "Chest")
    b.on(b.sphere((0, h["shoulder"] - 0.02, -0.07), 0.13, j, seg=12, rings=6, scale=(1.2, 0.5, 0.6)), "Chest")  # hood
    b.on(b.box((0, h["chest"] - 0.1, 0.16), (0.012, 0.42, 0.01), pal("steel")), "Chest")  # the zip
    b.on(b.beam((0, h["neck"] - 0.03, 0), (0, h["head"] + 0.05, 0.01), 0.058, skin, seg=10), "Neck")
    b.on(b.torus((0, h["shoulder"] + 0.02, -0.01), 0.085, 0.035, j, seg=14, seg2=6), "Chest")  # the hood's collar
    for s, side in ((1, "R"), (-1, "L")):
        x = s * h["shoulder_w"]
        b.on(b.sphere((x, h["shoulder"], 0), 0.07, j, seg=10, rings=6), f"UpperArm_{side}")
        limb(b, (x, h["shoulder"], 0), (s * (h["shoulder_w"] + 0.03), h["elbow"], 0), 0.065, 0.055, j,
             f"UpperArm_{side}")
        limb(b, (s * (h["shoulder_w"] + 0.03), h["elbow"], 0), (s * (h["shoulder_w"] + 0.04), h["wrist"] + 0.03, 0.02),
             0.055, 0.048, j, f"ForeArm_{side}")
        wx = s * (h["shoulder_w"] + 0.04)
        b.on(b.box((wx, h["wrist"] - 0.06, 0.02), (0.035, 0.11, 0.08), skin, bevel=0.015), f"Hand_{side}")
        hx = s * h["hip_w"]
        limb(b, (hx, h["hip"], 0), (hx, h["knee"], 0.01), 0.085, 0.062, tr, f"Thigh_{side}")
        limb(b, (hx, h["knee"], 0.01), (hx, h["ankle"] + 0.03, 0), 0.06, 0.052, tr, f"Shin_{side}")
        b.on(b.box((hx, 0.05, 0.05), (0.11, 0.08, 0.27), m["shoe"], bevel=0.03), f"Foot_{side}")
        b.on(b.box((hx, 0.012, 0.05), (0.115, 0.024, 0.28), m["sole"], bevel=0.008), f"Foot_{side}")
    b.on(b.box((0, h["hip"] - 0.02, 0), (0.32, 0.16, 0.21), tr, bevel=0.05), "Hips")
    # head: a young face, short dark hair
    top, z = h["head"], 0.02
    b.on(b.sphere((0, top + 0.13, z), 0.112, skin, seg=18, rings=12, scale=(0.84, 1.08, 0.96)), "Head")
    b.on(b.sphere((0, top + 0.185, z - 0.02), 0.108, m["hair"], seg=18, rings=12, scale=(0.88, 0.72, 0.98)), "Head")
    for s in (1, -1):
        b.on(b.sphere((s * 0.036, top + 0.14, z + 0.094), 0.013, m["white"], seg=8, rings=5), "Head")
        b.on(b.sphere((s * 0.036, top + 0.14, z + 0.104), 0.006, m["eyes"], seg=8, rings=5), "Head")
        b.on(b.beam((s * 0.02, top + 0.165, z + 0.1), (s * 0.055, top + 0.163, z + 0.094), 0.006, m["hair"], seg=6),
             "Head")  # eyebrows
        b.on(b.sphere((s * 0.093, top + 0.13, z), 0.022, skin, seg=8, rings=5, scale=(0.5, 1.2, 0.9)), "Head")
    b.on(b.beam((0, top + 0.14, z + 0.1), (0, top + 0.1, z + 0.118), 0.01, skin, r1=0.016, seg=8), "Head")
    b.on(b.box((0, top + 0.07, z + 0.098), (0.04, 0.008, 0.01), m["lips"]), "Head")
    b.on(b.box((0, top + 0.045, z + 0.05), (0.07, 0.04, 0.07), skin, bevel=0.018), "Jaw")
    b.build_skinned(arm)

    def idle(t):
        return breathe(t, 3.2, 2.0)

    for name, (period, stride, knee, arms, bob, lean) in (("Walk", (1.1, 1.5, 42, 18, 0.02, 2)),
                                                          ("Run", (0.7, 2.6, 70, 40, 0.04, 12))):
        a = swing(stride, h["hip"], period)
        add_clip(arm, name, period, lambda t, period=period, a=a, knee=knee, arms=arms, bob=bob, lean=lean:
                 gait(t, period, a, knee, arms, bob, lean=lean))
    add_clip(arm, "Idle", 3.2, idle)
    # a wary step back from the gate, arms a little up, then steady
    back = {"Thigh_R": (-22, 0, 0), "Shin_R": (18, 0, 0), "Thigh_L": (10, 0, 0), "Shin_L": (8, 0, 0),
            "Spine": (-6, 0, 0), "Chest": (-4, 0, 0), "Head": (-8, 0, 0),
            "UpperArm_R": (-25, 0, 12), "ForeArm_R": (-40, 0, 0), "UpperArm_L": (-25, 0, -12), "ForeArm_L": (-40, 0, 0),
            "Hips": {"loc": (0, -0.03, -0.12)}}
    settle = {"Spine": (-3, 0, 0), "Head": (-4, 0, 0), "UpperArm_R": (-8, 0, 6), "UpperArm_L": (-8, 0, -6),
              "ForeArm_R": (-20, 0, 0), "ForeArm_L": (-20, 0, 0), "Hips": {"loc": (0, 0, -0.25)}}
    add_clip(arm, "BackStep", 1.6, lambda t: keyed(t, [(0, {}), (0.5, back), (1.1, settle), (1.6, settle)]))
    add_clip(arm, "LookBack", 4.0, lambda t: look_around(t, 4.0, 70))


if __name__ == "__main__":
    run_all([young_man])
