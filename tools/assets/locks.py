"""The main door's three locks: the old padlock, the card slot, the keypad.
Each stands on its back plate at the origin, facing +z."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import Part, hints, model, pal, run_all, smooth  # noqa: E402


@model("lock_padlock")
def padlock():
    hasp = Part("Padlock_Hasp")
    iron = pal("rust")
    hasp.box((0, 0, 0.004), (0.06, 0.16, 0.008), iron, bevel=0.002)
    hasp.box((-0.09, 0, 0.004), (0.12, 0.05, 0.008), iron, bevel=0.002)
    hasp.torus((0, -0.03, 0.02), 0.016, 0.005, iron, axis="x", seg=12)  # staple
    for y in (0.06, -0.06):
        hasp.cyl((0, y, 0.009), 0.006, 0.004, pal("steel"), axis="z", seg=8)
    ob = hasp.build()
    hints(ob, collider="box", static=True)
    body = Part("Padlock")
    brass = pal("brass")
    body.box((0, -0.09, 0.03), (0.065, 0.065, 0.028), brass, bevel=0.006)
    body.cyl((0, -0.1, 0.045), 0.006, 0.004, pal("black_metal"), axis="z", seg=10)
    body.box((0, -0.108, 0.046), (0.003, 0.012, 0.004), pal("black_metal"))
    bob = body.build(parent=ob, origin=(0, -0.09, 0.03))
    smooth(bob, 40)
    hints(bob, collider="box")
    sh = Part("Shackle")
    st = pal("chrome")
    R = 0.022
    for i in range(8):
        a0, a1 = math.pi * i / 8, math.pi * (i + 1) / 8
        sh.beam((R * math.cos(a0), -0.03 + R * math.sin(a0), 0.03), (R * math.cos(a1), -0.03 + R * math.sin(a1), 0.03),
                0.005, st, seg=8)
    for x in (R, -R):
        sh.beam((x, -0.03, 0.03), (x, -0.06, 0.03), 0.005, st, seg=8)
    smooth(sh.build(parent=bob, origin=(R, -0.06, 0.03)), 50)


@model("lock_padlock_open")
def padlock_open():
    """The padlock once the old key has turned in it: the body hangs from the staple by its
    opened shackle, turned out of the hasp. Origin where the closed padlock's body was."""
    body = Part("OpenPadlock")
    brass = pal("brass")
    body.box((0, -0.015, 0), (0.065, 0.065, 0.028), brass, bevel=0.006)
    body.cyl((0, -0.025, 0.015), 0.006, 0.004, pal("black_metal"), axis="z", seg=10)
    bob = body.build()
    smooth(bob, 40)
    hints(bob, collider="none")
    sh = Part("OpenShackle")
    st = pal("chrome")
    R = 0.022
    # sprung: one leg out of the body, the bow lifted and turned away from the door
    for i in range(8):
        a0, a1 = math.pi * i / 8, math.pi * (i + 1) / 8
        sh.beam((R * math.cos(a0), 0.06 + R * math.sin(a0), 0.012), (R * math.cos(a1), 0.06 + R * math.sin(a1), 0.012),
                0.005, st, seg=8)
    sh.beam((R, 0.06, 0.012), (R, 0.015, 0.012), 0.005, st, seg=8)
    sh.beam((-R, 0.06, 0.012), (-R, 0.035, 0.012), 0.005, st, seg=8)
    sob = sh.build(parent=bob, origin=(R, 0.015, 0.012))
    sob.rotation_euler = (0, math.radians(40), math.radians(-25))
    smooth(sob, 50)


@model("lock_cardslot")
def cardslot():
    p = Part("CardSlot")
    p.box((0, 0, 0.02), (0.1, 0.17, 0.04), pal("plastic_black"), bevel=0.006)
    p.box((0, 0.03, 0.041), (0.075, 0.006, 0.004), pal("rubber"))  # the slot
    p.box((0, 0.045, 0.041), (0.085, 0.004, 0.004), pal("steel"))
    p.box((0, -0.03, 0.041), (0.06, 0.05, 0.002), pal("steel"), bevel=0.002)
    for x in (-0.03, 0.03):
        for y in (0.07, -0.07):
            p.cyl((x, y, 0.041), 0.004, 0.003, pal("steel"), axis="z", seg=8)
    ob = p.build()
    hints(ob, collider="box", static=True)
    for name, m, x in (("Led", "led_red", -0.02), ("LedOk", "led_green", 0.02)):
        l = Part(name)
        l.sphere((x, -0.03, 0.043), 0.006, pal(m), seg=10, rings=6, scale=(1, 1, 0.6))
        l.build(parent=ob, origin=(x, -0.03, 0.043))


@model("lock_keypad")
def keypad():
    p = Part("Keypad")
    p.box((0, 0, 0.015), (0.14, 0.22, 0.03), pal("steel"), bevel=0.006)
    p.box((0, 0.065, 0.031), (0.11, 0.05, 0.004), pal("black_metal"), bevel=0.002)
    ob = p.build()
    hints(ob, collider="box", static=True)
    d = Part("Display")
    d.box((0, 0.065, 0.034), (0.1, 0.038, 0.002), pal("screen"), fit=True)
    d.build(parent=ob, origin=(0, 0.065, 0.034))
    labels = ["1", "2", "3", "4", "5", "6", "7", "8", "9", "Clear", "0", "Enter"]
    for i, lab in enumerate(labels):
        r, c = divmod(i, 3)
        x, y = (c - 1) * 0.036, 0.005 - r * 0.03
        k = Part("Key_" + lab)
        m = pal("item_red") if lab == "Clear" else pal("item_green") if lab == "Enter" else pal("chrome")
        k.box((x, y, 0.035), (0.028, 0.022, 0.008), m, bevel=0.003)
        hints(k.build(parent=ob, origin=(x, y, 0.035)), collider="box")


run_all([padlock, padlock_open, cardslot, keypad])
