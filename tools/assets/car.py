"""The old family car in the garage. Front towards +z, origin on the ground under its
centre. Separate nodes for what moves: "Bonnet" (hinged at its front edge; clips
"FrontOpen"/"FrontClose"), "DriverDoor" (hinged at its front edge, on the +x side:
the right, seen from the driver's seat facing +z),
"FuelCap", "EngineBay", four wheels, and "DriverCamera" at the driver's eyes."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import Part, clip, euler, empty, hints, model, pal, run_all, smooth  # noqa: E402

L0, L1 = -2.15, 2.15  # rear and front bumper line
HW = 0.86            # half width
BONNET_Z = (0.75, 2.05)
Y_BELT = 0.86


@model("car", anims=True)
def car():
    paint, chrome, glass = pal("car_paint"), pal("chrome"), pal("glass")
    dark = pal("black_metal")
    b = Part("Car")
    # rear body up to the bulkhead, the front wings either side of the engine bay
    b.box((0, 0.6, (L0 + BONNET_Z[0]) / 2), (2 * HW, 0.52, BONNET_Z[0] - L0), paint, bevel=0.05)
    for s in (1, -1):
        b.box((s * (HW - 0.09), 0.6, (BONNET_Z[0] + L1) / 2), (0.18, 0.52, L1 - BONNET_Z[0]), paint, bevel=0.04)
    b.box((0, 0.6, L1 - 0.06), (2 * HW, 0.52, 0.12), paint, bevel=0.04)  # front panel
    b.box((0, 0.38, (BONNET_Z[0] + L1) / 2), (2 * HW - 0.3, 0.06, L1 - BONNET_Z[0] - 0.1), dark)  # bay floor
    # grille, headlamps, bumpers, tail lamps, plates
    b.box((0, 0.62, L1 + 0.005), (0.9, 0.2, 0.02), chrome, bevel=0.006)
    for i in range(7):
        b.box((-0.39 + i * 0.13, 0.62, L1 + 0.017), (0.02, 0.18, 0.01), dark)
    for s in (1, -1):
        b.cyl((s * 0.64, 0.64, L1 + 0.01), 0.1, 0.04, chrome, axis="z", seg=16)
        b.cyl((s * 0.64, 0.64, L1 + 0.03), 0.085, 0.01, pal("lamp_glow"), axis="z", seg=16)
        b.box((s * 0.68, 0.72, L0 - 0.005), (0.22, 0.12, 0.02), pal("led_red"), bevel=0.005)
    for z in (L1 + 0.06, L0 - 0.06):
        b.box((0, 0.42, z), (2 * HW + 0.06, 0.1, 0.08), chrome, bevel=0.03)
    for z, sg in ((L1 + 0.11, 1), (L0 - 0.11, -1)):
        b.box((0, 0.56, z - sg * 0.06), (0.5, 0.11, 0.01), pal("paper"), fit=True)
    # cabin: glass house with pillars and a painted roof
    prof = [(-1.45, Y_BELT), (0.75, Y_BELT), (0.3, 1.36), (-1.2, 1.36)]
    b.prism(prof, -HW + 0.06, HW - 0.06, glass, plane="zy")
    b.box((0, 1.38, -0.45), (2 * HW - 0.1, 0.05, 1.55), paint, bevel=0.02)
    for zs, zt in ((0.75, 0.3), (-1.45, -1.2), (-0.35, -0.35)):
        for s in (1, -1):
            b.bar((s * (HW - 0.07), Y_BELT, zs), (s * (HW - 0.07), 1.37, zt), 0.05, 0.06, paint)
    # inside: dashboard, benches, wheel
    b.box((0, 0.95, 0.55), (2 * HW - 0.2, 0.18, 0.25), pal("plastic_black"), bevel=0.02)
    for z in (-0.25, -1.1):
        b.box((0, 0.55, z), (2 * HW - 0.25, 0.15, 0.5), pal("leather"), bevel=0.04)
        b.box((0, 0.85, z - 0.25), (2 * HW - 0.25, 0.5, 0.12), pal("leather"), bevel=0.04)
    b.torus((0.38, 1.0, 0.3), 0.17, 0.015, pal("plastic_black"), axis="z", seg=20, rot=0)
    b.beam((0.38, 1.0, 0.3), (0.38, 0.85, 0.55), 0.02, dark)
    for s in (1, -1):
        b.box((s * (HW + 0.06), 1.05, 0.62), (0.1, 0.07, 0.03), chrome, bevel=0.01)  # mirrors
    ob = b.build()
    smooth(ob, 35)
    hints(ob, collider="box")
    # The body's box stays below the belt line and inside the sides, so a look at the bonnet,
    # the engine bay, the driver's door or the fuel cap reaches their own boxes (Blender axes).
    ob["colliderSize"] = (2 * HW - 0.06, 4.5, 0.46)
    ob["colliderCenter"] = (0, 0, 0.57)

    bn = Part("Bonnet")
    z0, z1 = BONNET_Z
    bn.box((0, Y_BELT + 0.01, (z0 + z1) / 2), (2 * HW - 0.02, 0.04, z1 - z0), paint, bevel=0.015)
    bn.box((0, Y_BELT + 0.035, (z0 + z1) / 2), (0.05, 0.02, z1 - z0 - 0.1), chrome)
    bob = bn.build(parent=ob, origin=(0, Y_BELT, z1))
    smooth(bob, 35)
    hints(bob, collider="box", layer="Interactable")
    clip(bob, "FrontOpen", [(0, euler()), (24, euler(x=math.radians(55)))], interp="BEZIER")
    clip(bob, "FrontClose", [(0, euler(x=math.radians(55))), (24, euler())], interp="BEZIER")
    bob.rotation_euler = (0, 0, 0)

    eb = Part("EngineBay")
    eb.box((0, 0.6, 1.35), (0.6, 0.35, 0.7), pal("cast_iron"), bevel=0.02)
    eb.box((0, 0.82, 1.35), (0.5, 0.08, 0.6), pal("red_paint"), bevel=0.01)
    eb.cyl((0.1, 0.82, 0.95), 0.12, 0.1, pal("black_metal"), seg=16)  # air filter
    eb.box((0, 0.62, 1.92), (1.2, 0.4, 0.06), pal("rust"))  # radiator
    eb.box((-0.55, 0.5, 1.05), (0.26, 0.04, 0.2), pal("steel"))  # empty battery tray
    for i in range(3):
        eb.beam((-0.1 + i * 0.1, 0.8, 1.1), (-0.3 + i * 0.05, 0.75, 0.85), 0.01, pal("rubber"), seg=6)
    eob = eb.build(parent=ob, origin=(0, 0.4, 1.4))
    hints(eob, collider="box", layer="Interactable")
    empty("BatterySlot", (-0.55, 0.52, 1.05), parent=eob, size=0.1)

    dd = Part("DriverDoor")
    dz0, dz1 = -0.65, 0.55
    x = HW + 0.005
    dd.box((x, 0.6, (dz0 + dz1) / 2), (0.04, 0.5, dz1 - dz0), paint, bevel=0.012)
    dd.box((x + 0.025, 0.75, dz1 - 0.25), (0.03, 0.03, 0.14), chrome, bevel=0.006)  # handle
    dd.box((x + 0.022, 0.5, (dz0 + dz1) / 2), (0.01, 0.02, dz1 - dz0 - 0.05), chrome)  # trim
    dd.poly([(x, Y_BELT, dz0 + 0.05), (x, Y_BELT, dz1), (x, 1.34, dz1 - 0.42), (x, 1.34, dz0 + 0.2)], glass)
    dd.poly([(x, Y_BELT, dz0 + 0.05), (x, 1.34, dz0 + 0.2), (x, 1.34, dz1 - 0.42), (x, Y_BELT, dz1)], glass)
    dob = dd.build(parent=ob, origin=(x, 0.6, dz1))
    smooth(dob, 35)
    hints(dob, collider="box", layer="Interactable")

    fc = Part("FuelCap")
    fc.cyl((-HW - 0.01, 0.75, -1.7), 0.05, 0.02, chrome, axis="x", seg=14)
    fcob = fc.build(parent=ob, origin=(-HW - 0.01, 0.75, -1.7))
    smooth(fcob)
    hints(fcob, collider="box", layer="Interactable")

    for name, wx, wz in (("Wheel_FL", 1, 1.4), ("Wheel_FR", -1, 1.4), ("Wheel_RL", 1, -1.35), ("Wheel_RR", -1, -1.35)):
        w = Part(name)
        cx = wx * (HW - 0.1)
        w.cyl((cx, 0.32, wz), 0.32, 0.18, pal("rubber"), axis="x", seg=20)
        w.cyl((cx + wx * 0.09, 0.32, wz), 0.17, 0.02, chrome, axis="x", seg=16)
        w.cyl((cx + wx * 0.1, 0.32, wz), 0.06, 0.02, pal("steel"), axis="x", seg=10)
        wob = w.build(parent=ob, origin=(cx, 0.32, wz))
        smooth(wob, 40)
        hints(wob, collider="none")
    empty("DriverCamera", (0.38, 1.18, -0.25), parent=ob, size=0.1)


run_all([car])
