"""Look at what the generators made (Workbench, textured, CPU).

blender -b --factory-startup --python-exit-code 1 --python render.py -- MODE FILE.glb OUT.png [ARGS]
  model   three-quarter view framing the whole model [NAMES: comma-separated nodes to leave out]
  top     orthographic plan from above, ceilings and roofs hidden
  view    X Y Z YAW PITCH: eye in game coordinates, yaw 0 looks north (+z), 90 east
  rooms   one eye-height view per room of the storey (OUT is a prefix), taken from house_plan.json
"""
import json
import math
import os
import sys

import bpy
import numpy as np
from mathutils import Vector

# Blender 3.4's glTF importer still uses np.bool, which newer numpy dropped
if not hasattr(np, "bool"):
    np.bool = bool

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from common import G, args, euler  # noqa: E402


def setup(path, hide=()):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    for p in path.split(","):
        # FILE.glb@x:y:z:yaw places a model (game metres, degrees) as a scene would
        p, _, at = p.partition("@")
        before = set(bpy.data.objects)
        bpy.ops.import_scene.gltf(filepath=p)
        if at:
            x, y, z, yw = map(float, at.split(":"))
            for ob in set(bpy.data.objects) - before:
                if ob.parent is None:
                    ob.location = G(x, y, z)
                    ob.rotation_mode = "XYZ"
                    ob.rotation_euler = euler(y=math.radians(yw))
    for ob in bpy.data.objects:
        if any(h in ob.name for h in hide):
            ob.hide_render = True
    sc = bpy.context.scene
    sc.render.engine = "BLENDER_WORKBENCH"
    sc.display.shading.light = "STUDIO"
    sc.display.shading.color_type = "TEXTURE"
    sc.display.shading.show_cavity = True
    sc.display.shading.show_shadows = False
    sc.render.resolution_x, sc.render.resolution_y = 640, 360
    sc.world = bpy.data.worlds.new("w")
    sc.world.color = (0.02, 0.02, 0.03)
    cam = bpy.data.objects.new("cam", bpy.data.cameras.new("cam"))
    sc.collection.objects.link(cam)
    sc.camera = cam
    return sc, cam


def bounds(hide=()):
    lo = Vector((1e9,) * 3)
    hi = Vector((-1e9,) * 3)
    for ob in bpy.data.objects:
        if ob.type != "MESH" or ob.hide_render:
            continue
        for c in ob.bound_box:
            w = ob.matrix_world @ Vector(c)
            lo = Vector(map(min, lo, w))
            hi = Vector(map(max, hi, w))
    return lo, hi


def look(cam, eye, yaw_deg, pitch_deg, lens=18):
    cam.location = eye
    cam.data.lens = lens
    cam.data.clip_start = 0.05
    # pitch up from horizontal; yaw 0 looks north (game +z), 90 east (game +x)
    h, p = math.radians(yaw_deg), math.radians(pitch_deg)
    d = G(math.sin(h) * math.cos(p), math.sin(p), math.cos(h) * math.cos(p))
    cam.rotation_euler = d.to_track_quat("-Z", "Y").to_euler()


def shot(sc, out):
    sc.render.filepath = out
    bpy.ops.render.render(write_still=True)


def main():
    a = args()
    mode, path, out = a[0], a[1], a[2]
    if mode == "model":
        sc, cam = setup(path, hide=tuple(a[3].split(",")) if len(a) > 3 else ())
        lo, hi = bounds()
        c = (lo + hi) / 2
        r = max((hi - lo).length / 2, 0.1)
        d = r * 2.4
        eye = c + G(d * 0.55, d * 0.45, d * 0.8)  # from the front (+z), to the right (+x), above
        cam.location = eye
        cam.data.lens = 35
        cam.rotation_euler = (c - eye).to_track_quat("-Z", "Y").to_euler()
        cam.data.clip_start = 0.01
        shot(sc, out)
    elif mode == "top":
        sc, cam = setup(path, hide=("Ceiling", "Roof", "Gables"))
        lo, hi = bounds()
        c = (lo + hi) / 2
        cam.data.type = "ORTHO"
        cam.data.ortho_scale = max(hi.x - lo.x, (hi.y - lo.y) * 16 / 9) * 1.05
        cam.location = (c.x, c.y, hi.z + 10)
        # looking straight down with game east to the right and north up the picture
        east = G(1, 0, 0)
        cam.rotation_euler = (0, 0, math.atan2(east.y, east.x))
        cam.data.clip_end = 200
        shot(sc, out)
    elif mode == "view":
        sc, cam = setup(path)
        x, y, z, yw, pt = map(float, a[3:8])
        look(cam, G(x, y, z), yw, pt)
        shot(sc, out)
    elif mode == "rooms":
        plan = json.load(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "house_plan.json")))
        name = os.path.basename(path.split(",")[0])[:-4]
        st = next(s for s in plan["storeys"] if s["file"] == name)
        sc, cam = setup(path)
        for r in st["rooms"]:
            rs = r.get("rects") or [r["rect"]]
            x0, z0, x1, z1 = rs[0]
            eye = G(x0 + 0.35, st["floor"] + 1.6, z0 + 0.35)
            yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
            look(cam, eye, yaw, -12, lens=14)
            shot(sc, "%s_%s.png" % (out, r["name"]))


main()
